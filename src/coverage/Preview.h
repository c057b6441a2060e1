// The page as the game shows it with a pack (its own pixels enlarged, the pack's images over the
// rectangles they supply), and how far a pack image looks like the pixels it replaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "box/Box.h"
#include "coverage/Coverage.h"

namespace ostrake {

class CImage;

// ARGB pixels of a picture, top row first.
struct CPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;

    std::uint32_t At(int x, int y) const {
        return argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)];
    }
};

// Every pixel of image, its bottom row (y = 0) last.
CPixels ReadPixels(CImage& image);

// from at width x height (both at least 1), each axis on its own: the area average where it
// shrinks, the nearest pixel where it grows, a copy where it keeps its size.
CPixels ResamplePixels(const CPixels& from, int width, int height);

// How far a pack image, reduced to its rectangle's size, looks like the page's own pixels there;
// each figure from 0 (nothing alike) to 1 (the same).
struct CLikeness {
    double structure = 1;  // structural similarity of the luminance: the worst 8x8 windows'
    double colour = 1;     // 1 - 4 x the mean distance of the windows' mean colours (at least 0)
    bool same = false;     // the image shows exactly the page's colours there
    // The smaller of the two, at least 0: see docs/formats.md.
    double Value() const;
};

// Below this likeness an image "looks unlike what it replaces".
constexpr double kUnlikeThreshold = 0.45;

// Compares reduced (box's size) with the page's pixels in box; only the part of box on the
// page counts. Pixels the image leaves transparent (alpha below one half) count as the colour
// of palette index 0, which the game draws transparent.
CLikeness MeasureLikeness(const CCoveragePage& page, const CBox& box, const CPixels& reduced);

// "0.31": a likeness figure in reports.
std::string LikenessText(double likeness);

// The page with the pack, factor times its size, 0xRRGGBB top row first.
struct CPreviewPicture {
    int factor = 1;
    int size = CCoveragePage::kSize;
    std::vector<std::uint32_t> rgb;
    // No image changed a pixel: the picture is the page itself (factor 1) in its palette's
    // colours.
    bool ownPixels = false;
};

// The pixels of the image of page.supplied[i], or null when it cannot be read.
using CPackImageSource = std::function<const CPixels*(std::size_t i)>;

// The page's own pixels enlarged without smoothing to the pack's factor for it (the whole
// factor most of its drawn images have, the larger on a tie; 1 when none has one), and over
// every supplied rectangle the pack image of the first readable pack rectangle that contains
// it, scaled with ResamplePixels. Partly supplied and missing rectangles keep the page's pixels,
// and so does a supplied one no readable image contains. imageOf is asked only for pack
// rectangles that contain a supplied rectangle, and may be asked more than once for one.
CPreviewPicture ComposePreview(const CCoveragePage& page, const CPackImageSource& imageOf);
// The same into picture, whose memory serves again: a run of pages allocates it once.
void ComposePreview(const CCoveragePage& page, const CPackImageSource& imageOf,
                    CPreviewPicture& picture);

// The same with the images read through ReadImage (ReadPixels), each once.
CPreviewPicture ComposePreview(const CCoveragePage& page);

}  // namespace ostrake
