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
    // A quadtree of kLevels levels over the 256 x 256 page down to 8 x 8 pixel squares: each box
    // sits in the smallest square that holds its pixels (boxes reaching past the page count as
    // lying on its border, which keeps overlaps and containment), and each square knows how many
    // boxes lie in or below it, so a search skips empty parts of the page.
    static constexpr int kLevels = 6;
    struct CPixelRange {
        int x0, x1, y0, y1;  // inclusive, within the page
    };
    static CPixelRange PixelsOf(const CBox& box);
    static int LevelOf(const CPixelRange& pixels);
    static std::size_t NodeIndex(int level, int x, int y);
    // The boxes of one node.
    const CBox* Begin(std::size_t node) const { return m_boxes.data() + m_starts[node]; }
    const CBox* End(std::size_t node) const { return m_boxes.data() + m_starts[node + 1]; }

    std::vector<CBox> m_boxes;             // grouped by node
    std::vector<std::uint32_t> m_starts;   // node -> its first box in m_boxes; one past the last
    std::vector<std::uint32_t> m_subtree;  // node -> boxes in it and below it
};

}  // namespace ostrake
