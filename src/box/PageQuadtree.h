// The quadtree by which the rectangles of a 256 x 256 texture page are indexed, so that a search
// looks at the rectangles near a box and not at all of them: kLevels levels down to 8 x 8 pixel
// squares, every node in one array (level by level, row by row). A rectangle sits in the smallest
// square that holds its pixels; rectangles reaching past the page count as lying on its border,
// which keeps overlaps and containment.
#pragma once

#include <cstddef>

#include "box/Box.h"

namespace ostrake::quadtree {

constexpr int kLevels = 6;

// The pixels of a rectangle, inclusive, clamped to the page.
struct CPixelRange {
    int x0, x1, y0, y1;
};
CPixelRange PixelsOf(const CBox& box);

// The level of the smallest square that holds all of pixels.
int LevelOf(const CPixelRange& pixels);
// The node of level whose square holds the first pixel of pixels.
std::size_t NodeAt(int level, const CPixelRange& pixels);
// How many nodes the tree has.
std::size_t NodeCount();

// What a walk does after visiting a node.
enum class Step {
    Descend,  // on to the node's children that meet the pixels
    Skip,     // not below this node
    Stop,     // nowhere: the walk is over
};

// Visits, from the root down, every node whose square meets pixels, as visit (std::size_t node
// -> Step) says. True when a visit stopped the walk.
template <class TVisit>
bool Walk(const CPixelRange& pixels, TVisit&& visit);

// Below: the walk's implementation.
namespace detail {
std::size_t NodeIndex(int level, int x, int y);
constexpr int Shift(int level) {
    return 8 - level;  // log2 of the side of a square of level
}
}  // namespace detail

template <class TVisit>
bool Walk(const CPixelRange& pixels, TVisit&& visit) {
    struct CNode {
        int level, x, y;
    };
    CNode stack[4 * kLevels];
    int top = 0;
    stack[top++] = {0, 0, 0};
    while (top > 0) {
        const CNode node = stack[--top];
        const Step step = visit(detail::NodeIndex(node.level, node.x, node.y));
        if (step == Step::Stop) {
            return true;
        }
        if (step == Step::Skip || node.level + 1 == kLevels) {
            continue;
        }
        const int shift = detail::Shift(node.level + 1);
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

}  // namespace ostrake::quadtree
