#include "box/BoxIndex.h"

#include <algorithm>

namespace ostrake {
namespace {

constexpr int kPageSize = 256;

int PagePixel(std::int64_t coordinate) {
    return static_cast<int>(std::clamp<std::int64_t>(coordinate, 0, kPageSize - 1));
}

// Nodes of all levels before level, in one array: 1 + 4 + 16 + ...
constexpr std::size_t LevelStart(int level) {
    std::size_t start = 0;
    for (int l = 0; l < level; ++l) {
        start += std::size_t{1} << (2 * l);
    }
    return start;
}

// log2 of the side of a square of level.
constexpr int Shift(int level) {
    return 8 - level;
}

}  // namespace

CBoxIndex::CPixelRange CBoxIndex::PixelsOf(const CBox& box) {
    // Clamping keeps order, so two overlapping boxes always share a pixel here, and a box that
    // lies within another (both with area) has its pixels within the other's.
    const int x0 = PagePixel(box.m_x0);
    const int y0 = PagePixel(box.m_y0);
    return {x0, std::max(x0, PagePixel(std::int64_t{box.m_x1} - 1)), y0,
            std::max(y0, PagePixel(std::int64_t{box.m_y1} - 1))};
}

int CBoxIndex::LevelOf(const CPixelRange& pixels) {
    int level = 0;
    while (level + 1 < kLevels) {
        const int shift = Shift(level + 1);
        if ((pixels.x0 >> shift) != (pixels.x1 >> shift) ||
            (pixels.y0 >> shift) != (pixels.y1 >> shift)) {
            break;
        }
        ++level;
    }
    return level;
}

std::size_t CBoxIndex::NodeIndex(int level, int x, int y) {
    return LevelStart(level) + static_cast<std::size_t>(y) * (std::size_t{1} << level) +
           static_cast<std::size_t>(x);
}

CBoxIndex::CBoxIndex(const std::vector<CBox>& boxes)
    : m_boxes(boxes.size()),
      m_starts(LevelStart(kLevels) + 1, 0),
      m_subtree(LevelStart(kLevels), 0) {
    std::vector<std::uint32_t> nodes(boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const CPixelRange pixels = PixelsOf(boxes[i]);
        const int level = LevelOf(pixels);
        nodes[i] = static_cast<std::uint32_t>(
            NodeIndex(level, pixels.x0 >> Shift(level), pixels.y0 >> Shift(level)));
        ++m_starts[nodes[i] + 1];
        for (int l = 0; l <= level; ++l) {
            ++m_subtree[NodeIndex(l, pixels.x0 >> Shift(l), pixels.y0 >> Shift(l))];
        }
    }
    for (std::size_t n = 1; n < m_starts.size(); ++n) {
        m_starts[n] += m_starts[n - 1];
    }
    std::vector<std::uint32_t> next(m_starts.begin(), m_starts.end() - 1);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        m_boxes[next[nodes[i]]++] = boxes[i];
    }
}

bool CBoxIndex::AnyOverlaps(const CBox& box) const {
    const CPixelRange pixels = PixelsOf(box);
    struct CNode {
        int level, x, y;
    };
    CNode stack[4 * kLevels];
    int top = 0;
    stack[top++] = {0, 0, 0};
    while (top > 0) {
        const CNode node = stack[--top];
        const std::size_t index = NodeIndex(node.level, node.x, node.y);
        if (m_subtree[index] == 0) {
            continue;
        }
        for (const CBox* b = Begin(index); b != End(index); ++b) {
            if (b->Overlaps(box)) {
                return true;
            }
        }
        if (node.level + 1 == kLevels) {
            continue;
        }
        const int shift = Shift(node.level + 1);
        for (int y = 2 * node.y; y <= 2 * node.y + 1; ++y) {
            for (int x = 2 * node.x; x <= 2 * node.x + 1; ++x) {
                if ((pixels.x0 >> shift) <= x && x <= (pixels.x1 >> shift) &&
                    (pixels.y0 >> shift) <= y && y <= (pixels.y1 >> shift)) {
                    stack[top++] = {node.level + 1, x, y};
                }
            }
        }
    }
    return false;
}

bool CBoxIndex::AnyContains(const CBox& box) const {
    const auto contains = [&box](const CBox& b) { return box.IsInside(b); };
    if (box.Width() <= 0 || box.Height() <= 0) {
        // A box without area may lie "within" boxes whose pixels do not hold it.
        return std::any_of(m_boxes.begin(), m_boxes.end(), contains);
    }
    // A box holding this one sits in the square of this one's node or in one around it.
    const CPixelRange pixels = PixelsOf(box);
    const int level = LevelOf(pixels);
    for (int l = 0; l <= level; ++l) {
        const std::size_t index = NodeIndex(l, pixels.x0 >> Shift(l), pixels.y0 >> Shift(l));
        if (std::any_of(Begin(index), End(index), contains)) {
            return true;
        }
    }
    return false;
}

}  // namespace ostrake
