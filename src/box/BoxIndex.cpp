/*
 * Sorts the boxes by quadtree node once, at construction, and answers queries from that fixed
 * layout. The overlap query walks down the tree and leaves out subtrees whose count is zero. The
 * containment query needs no walk: for a box with area it looks only at the nodes on the path from
 * the root to the box's own node.
 */
#include "box/BoxIndex.h"

#include <algorithm>

#include "box/PageQuadtree.h"

namespace ostrake {

CBoxIndex::CBoxIndex(const std::vector<CBox>& boxes)
    : m_boxes(boxes.size()),
      m_starts(quadtree::NodeCount() + 1, 0),
      m_subtree(quadtree::NodeCount(), 0) {
    std::vector<std::uint32_t> nodes(boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const quadtree::CPixelRange pixels = quadtree::PixelsOf(boxes[i]);
        const int level = quadtree::LevelOf(pixels);
        nodes[i] = static_cast<std::uint32_t>(quadtree::NodeAt(level, pixels));
        // Counted one entry ahead, so that the running sum below yields starts: node counts 2, 0,
        // 3 become 0, 2, 2, 5.
        ++m_starts[nodes[i] + 1];
        for (int l = 0; l <= level; ++l) {
            ++m_subtree[quadtree::NodeAt(l, pixels)];
        }
    }
    for (std::size_t n = 1; n < m_starts.size(); ++n) {
        m_starts[n] += m_starts[n - 1];
    }
    // A copy serves as write positions, because Begin and End need m_starts unchanged.
    std::vector<std::uint32_t> next(m_starts.begin(), m_starts.end() - 1);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        m_boxes[next[nodes[i]]++] = boxes[i];
    }
}

bool CBoxIndex::AnyOverlaps(const CBox& box) const {
    return quadtree::Walk(quadtree::PixelsOf(box), [&](std::size_t node) {
        // Zero covers the whole subtree; a node merely empty itself must still be descended.
        if (m_subtree[node] == 0) {
            return quadtree::Step::Skip;
        }
        const bool found =
            std::any_of(Begin(node), End(node), [&box](const CBox& b) { return b.Overlaps(box); });
        return found ? quadtree::Step::Stop : quadtree::Step::Descend;
    });
}

bool CBoxIndex::AnyContains(const CBox& box) const {
    const auto contains = [&box](const CBox& b) { return box.IsInside(b); };
    if (box.Width() <= 0 || box.Height() <= 0) {
        // A box without area may lie "within" boxes whose pixels do not hold it.
        return std::any_of(m_boxes.begin(), m_boxes.end(), contains);
    }
    // A box holding this one sits in the square of this one's node or in one around it.
    const quadtree::CPixelRange pixels = quadtree::PixelsOf(box);
    const int level = quadtree::LevelOf(pixels);
    for (int l = 0; l <= level; ++l) {
        const std::size_t index = quadtree::NodeAt(l, pixels);
        if (std::any_of(Begin(index), End(index), contains)) {
            return true;
        }
    }
    return false;
}

}  // namespace ostrake
