#include "box/PageQuadtree.h"

#include <algorithm>
#include <cstdint>

namespace ostrake::quadtree {
namespace {

constexpr int kPageSize = 256;

int PagePixel(std::int64_t coordinate) {
    return static_cast<int>(std::clamp<std::int64_t>(coordinate, 0, kPageSize - 1));
}

// Nodes of all levels before level: 1 + 4 + 16 + ...
constexpr std::size_t LevelStart(int level) {
    std::size_t start = 0;
    for (int l = 0; l < level; ++l) {
        start += std::size_t{1} << (2 * l);
    }
    return start;
}

}  // namespace

CPixelRange PixelsOf(const CBox& box) {
    // Clamping keeps order, so two overlapping boxes always share a pixel here, and a box that
    // lies within another (both with area) has its pixels within the other's.
    const int x0 = PagePixel(box.m_x0);
    const int y0 = PagePixel(box.m_y0);
    return {x0, std::max(x0, PagePixel(std::int64_t{box.m_x1} - 1)), y0,
            std::max(y0, PagePixel(std::int64_t{box.m_y1} - 1))};
}

int LevelOf(const CPixelRange& pixels) {
    int level = 0;
    while (level + 1 < kLevels) {
        const int shift = detail::Shift(level + 1);
        if ((pixels.x0 >> shift) != (pixels.x1 >> shift) ||
            (pixels.y0 >> shift) != (pixels.y1 >> shift)) {
            break;
        }
        ++level;
    }
    return level;
}

std::size_t NodeAt(int level, const CPixelRange& pixels) {
    return detail::NodeIndex(level, pixels.x0 >> detail::Shift(level),
                             pixels.y0 >> detail::Shift(level));
}

std::size_t NodeCount() {
    return LevelStart(kLevels);
}

namespace detail {
std::size_t NodeIndex(int level, int x, int y) {
    return LevelStart(level) + static_cast<std::size_t>(y) * (std::size_t{1} << level) +
           static_cast<std::size_t>(x);
}
}  // namespace detail

}  // namespace ostrake::quadtree
