// CBoxIndex: the rectangles of one texture page, indexed so that asking whether any of them
// overlaps or contains a rectangle looks at the rectangles near it, not at all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "box/Box.h"

namespace ostrake {

class CBoxIndex {
public:
    explicit CBoxIndex(const std::vector<CBox>& boxes);

    // True when some indexed box shares a pixel with box (CBox::Overlaps).
    bool AnyOverlaps(const CBox& box) const;
    // True when box lies within some indexed box (CBox::IsInside).
    bool AnyContains(const CBox& box) const;

private:
    // The page's quadtree (PageQuadtree.h): each box in its node, and each node knows how many
    // boxes lie in or below it, so a search skips empty parts of the page.
    // The boxes of one node.
    const CBox* Begin(std::size_t node) const { return m_boxes.data() + m_starts[node]; }
    const CBox* End(std::size_t node) const { return m_boxes.data() + m_starts[node + 1]; }

    std::vector<CBox> m_boxes;             // grouped by node
    std::vector<std::uint32_t> m_starts;   // node -> its first box in m_boxes; one past the last
    std::vector<std::uint32_t> m_subtree;  // node -> boxes in it and below it
};

}  // namespace ostrake
