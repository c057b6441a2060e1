// The page as the game shows it with a pack (its own pixels enlarged, the pack's images over the
// rectangles they supply), and how far a pack image looks like the pixels it replaces.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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

// A pack image as a coverage run read it. A picture of palette indices (a bitmap as a capture
// writes it) is held as its indices and palette, and its pixels are worked out only when first
// asked: whether it shows a page's own colours is told from the indices.
class CPackImage {
public:
    explicit CPackImage(CPixels pixels);
    // indices: width x height, top row first; palette: the pixel of each index.
    CPackImage(int width, int height, const std::array<std::uint32_t, 256>& palette,
               std::vector<std::uint8_t> indices);

    // The whole of image: its indices when it has a palette and no alpha, else ReadPixels.
    static CPackImage Read(CImage& image);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Its pixels as ReadPixels gives them.
    const CPixels& Pixels() const;
    // Its indices, top row first, or null when it has none; Palette() gives their pixels.
    const std::vector<std::uint8_t>* Indices() const { return m_indexed ? &m_indices : nullptr; }
    const std::array<std::uint32_t, 256>& Palette() const { return m_palette; }

private:
    int m_width = 0;
    int m_height = 0;
    bool m_indexed = false;
    std::array<std::uint32_t, 256> m_palette{};
    std::vector<std::uint8_t> m_indices;
    mutable std::unique_ptr<CPixels> m_pixels;  // made at the first call of Pixels
};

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
// The same for image at box's size, told from its indices where they show the page's colours.
CLikeness MeasureLikeness(const CCoveragePage& page, const CBox& box, const CPackImage& image);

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
