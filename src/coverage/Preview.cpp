#include "coverage/Preview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "capture/PageMerge.h"
#include "image/Image.h"

namespace ostrake {
namespace {

constexpr int kPageSize = CCoveragePage::kSize;
// The side of the windows of the structural measure, and their step.
constexpr int kWindow = 8;
constexpr int kWindowStep = 4;
// The stabilising constants of the structural similarity for 8-bit samples. The usual second one,
// (0.03 x 255)^2, would hide the pattern of the many low-contrast textures of the game (grainy
// stone): two different patches of one stone would look alike.
constexpr double kC1 = (0.01 * 255) * (0.01 * 255);
constexpr double kC2 = kC1;
// The colour figure is 1 - kColourWeight x the mean distance of the windows' mean colours, so
// that a colour shift that spoils a texture for the eye weighs as much as a broken structure,
// while smoothing (which keeps the mean colours of windows) costs nothing.
constexpr double kColourWeight = 4;

// One axis of a resampling: for every target position t, the source positions first[t],
// first[t] + 1, ... and their weights, weights[begin[t]] up to weights[begin[t + 1]].
struct CAxisTaps {
    std::vector<int> first;
    std::vector<std::size_t> begin;
    std::vector<double> weights;
};

CAxisTaps AxisTaps(int from, int to) {
    CAxisTaps taps;
    taps.first.resize(static_cast<std::size_t>(to));
    taps.begin.reserve(static_cast<std::size_t>(to) + 1);
    taps.begin.push_back(0);
    for (int t = 0; t < to; ++t) {
        int& first = taps.first[static_cast<std::size_t>(t)];
        if (to >= from) {
            // Nearest: the source pixel under the target pixel's centre.
            first = static_cast<int>((2 * static_cast<std::int64_t>(t) + 1) * from / (2 * to));
            taps.weights.push_back(1.0);
        } else {
            // Area average: the source span [t * from / to, (t + 1) * from / to).
            const double begin = static_cast<double>(t) * from / to;
            const double end = static_cast<double>(t + 1) * from / to;
            first = static_cast<int>(std::floor(begin));
            const int last = std::min(from - 1, static_cast<int>(std::ceil(end)) - 1);
            for (int s = first; s <= last; ++s) {
                const double cover = std::min<double>(s + 1, end) - std::max<double>(s, begin);
                taps.weights.push_back(cover / (end - begin));
            }
        }
        taps.begin.push_back(taps.weights.size());
    }
    return taps;
}

// Four channels of one pixel as sums.
struct CSample {
    double c[4] = {0, 0, 0, 0};

    void Add(std::uint32_t argb, double weight) {
        for (int i = 0; i < 4; ++i) {
            c[i] += weight * static_cast<double>((argb >> (8 * i)) & 0xFF);
        }
    }
    void Add(const CSample& o, double weight) {
        for (int i = 0; i < 4; ++i) {
            c[i] += weight * o.c[i];
        }
    }
    std::uint32_t Argb() const {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const long channel = std::lround(std::clamp(c[i], 0.0, 255.0));
            value |= static_cast<std::uint32_t>(channel) << (8 * i);
        }
        return value;
    }
};

double Luma(std::uint32_t rgb) {
    return 0.299 * ((rgb >> 16) & 0xFF) + 0.587 * ((rgb >> 8) & 0xFF) + 0.114 * (rgb & 0xFF);
}

double ColourDistance(std::uint32_t a, std::uint32_t b) {
    double sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double d = static_cast<double>((a >> shift) & 0xFF) - ((b >> shift) & 0xFF);
        sum += d * d;
    }
    return std::sqrt(sum) / (255.0 * std::sqrt(3.0));
}

// Window starts along an axis of length n: every kWindowStep, and the last one at the end.
std::vector<int> WindowStarts(int n, int window) {
    std::vector<int> starts;
    for (int s = 0; s + window < n; s += kWindowStep) {
        starts.push_back(s);
    }
    starts.push_back(n - window);
    return starts;
}

// The mean structural similarity of a and b over the worst quarter of the windows, and the mean
// distance between the windows' mean colours over all of them (with withColour only).
struct CWindowMeans {
    double structure = 0;
    double colourDistance = 0;
};

CWindowMeans CompareWindows(const std::vector<double>& a, const std::vector<double>& b,
                            const std::vector<std::uint32_t>& colourA,
                            const std::vector<std::uint32_t>& colourB, int width, int height,
                            bool withColour) {
    const int wx = std::min(kWindow, width);
    const int wy = std::min(kWindow, height);
    const double n = static_cast<double>(wx) * wy;
    CWindowMeans means;
    const std::vector<int> rowStarts = WindowStarts(height, wy);
    const std::vector<int> columnStarts = WindowStarts(width, wx);
    std::vector<double> scores;
    scores.reserve(rowStarts.size() * columnStarts.size());
    int windows = 0;
    for (const int y0 : rowStarts) {
        for (const int x0 : columnStarts) {
            double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
            CSample meanA;
            CSample meanB;
            for (int y = y0; y < y0 + wy; ++y) {
                for (int x = x0; x < x0 + wx; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * width + x;
                    if (withColour) {
                        meanA.Add(colourA[i], 1 / n);
                        meanB.Add(colourB[i], 1 / n);
                    }
                    sa += a[i];
                    sb += b[i];
                    saa += a[i] * a[i];
                    sbb += b[i] * b[i];
                    sab += a[i] * b[i];
                }
            }
            const double ma = sa / n;
            const double mb = sb / n;
            const double va = std::max(0.0, saa / n - ma * ma);
            const double vb = std::max(0.0, sbb / n - mb * mb);
            const double cov = sab / n - ma * mb;
            scores.push_back(((2 * ma * mb + kC1) * (2 * cov + kC2)) /
                             ((ma * ma + mb * mb + kC1) * (va + vb + kC2)));
            if (withColour) {
                means.colourDistance += ColourDistance(meanA.Argb(), meanB.Argb());
            }
            ++windows;
        }
    }
    // The worst quarter: a picture wrong in one part is wrong, however right the rest.
    std::sort(scores.begin(), scores.end());
    const std::size_t worst = (scores.size() + 3) / 4;
    for (std::size_t i = 0; i < worst; ++i) {
        means.structure += scores[i];
    }
    means.structure /= static_cast<double>(worst);
    means.colourDistance /= windows;
    return means;
}

// The values softened by the kernel 1/4, 1/2, 1/4 along each axis (edges repeated): what a
// smoothing enlargement, reduced again, makes of them.
std::vector<double> Softened(const std::vector<double>& values, int width, int height) {
    std::vector<double> rows(values.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t row = static_cast<std::size_t>(y) * width;
            rows[row + x] = 0.25 * values[row + std::max(0, x - 1)] + 0.5 * values[row + x] +
                            0.25 * values[row + std::min(width - 1, x + 1)];
        }
    }
    std::vector<double> soft(values.size());
    for (int y = 0; y < height; ++y) {
        const std::size_t above = static_cast<std::size_t>(std::max(0, y - 1)) * width;
        const std::size_t row = static_cast<std::size_t>(y) * width;
        const std::size_t below = static_cast<std::size_t>(std::min(height - 1, y + 1)) * width;
        for (int x = 0; x < width; ++x) {
            soft[row + x] = 0.25 * rows[above + x] + 0.5 * rows[row + x] + 0.25 * rows[below + x];
        }
    }
    return soft;
}

bool IsWholeFactor(const CPixels& image, const CBox& box, int& factor) {
    const std::int64_t w = box.Width();
    const std::int64_t h = box.Height();
    if (w <= 0 || h <= 0 || image.width < w || image.width % w != 0 ||
        static_cast<std::int64_t>(image.height) * w != static_cast<std::int64_t>(image.width) * h) {
        return false;
    }
    factor = static_cast<int>(image.width / w);
    return true;
}

// Whether from is to times a power of two (factor, 1 included).
bool IsBinaryReduction(int from, int to, int& factor) {
    if (to < 1 || from % to != 0) {
        return false;
    }
    factor = from / to;
    return (factor & (factor - 1)) == 0;
}

// The area average by whole blocks of xFactor x yFactor pixels, both powers of two. Their weights
// (1 / factor) are exact in binary, so the sums of the general resampling are exact too: the
// whole-number sums here give the very same values, without a multiplication per sample.
CPixels ReduceByBlocks(const CPixels& from, int xFactor, int yFactor) {
    CPixels to;
    to.width = from.width / xFactor;
    to.height = from.height / yFactor;
    to.argb.resize(static_cast<std::size_t>(to.width) * static_cast<std::size_t>(to.height));
    const double area = static_cast<double>(xFactor) * yFactor;
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(to.width) * 4);
    for (std::size_t y = 0; y < static_cast<std::size_t>(to.height); ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (std::size_t v = 0; v < static_cast<std::size_t>(yFactor); ++v) {
            // The row's pixels in order, xFactor to each target.
            const std::uint32_t* pixel =
                from.argb.data() + (y * static_cast<std::size_t>(yFactor) + v) * from.width;
            for (std::uint64_t* sum = sums.data(); sum != sums.data() + sums.size(); sum += 4) {
                for (int u = 0; u < xFactor; ++u, ++pixel) {
                    sum[0] += *pixel & 0xFF;
                    sum[1] += (*pixel >> 8) & 0xFF;
                    sum[2] += (*pixel >> 16) & 0xFF;
                    sum[3] += *pixel >> 24;
                }
            }
        }
        std::uint32_t* const out = to.argb.data() + y * static_cast<std::size_t>(to.width);
        for (std::size_t x = 0; x < static_cast<std::size_t>(to.width); ++x) {
            std::uint32_t value = 0;
            for (int i = 0; i < 4; ++i) {
                const double mean =
                    static_cast<double>(sums[x * 4 + static_cast<std::size_t>(i)]) / area;
                value |= static_cast<std::uint32_t>(std::lround(mean)) << (8 * i);
            }
            out[x] = value;
        }
    }
    return to;
}

}  // namespace

CPixels ReadPixels(CImage& image) {
    CPixels pixels;
    pixels.width = image.GetWidth();
    pixels.height = image.GetHeight();
    pixels.argb.resize(static_cast<std::size_t>(pixels.width) *
                       static_cast<std::size_t>(pixels.height));
    for (int row = 0; row < pixels.height; ++row) {
        image.GetPixels(0, pixels.height - 1 - row, pixels.width,
                        pixels.argb.data() + static_cast<std::size_t>(row) * pixels.width);
    }
    if (!image.HasAlpha()) {
        // Bitmaps carry their colour table's fourth byte there, which means nothing.
        for (std::uint32_t& argb : pixels.argb) {
            argb |= 0xFF000000U;
        }
    }
    return pixels;
}

CPackImage::CPackImage(CPixels pixels)
    : m_width(pixels.width),
      m_height(pixels.height),
      m_pixels(std::make_unique<CPixels>(std::move(pixels))) {}

CPackImage::CPackImage(int width, int height, const std::array<std::uint32_t, 256>& palette,
                       std::vector<std::uint8_t> indices)
    : m_width(width),
      m_height(height),
      m_indexed(true),
      m_palette(palette),
      m_indices(std::move(indices)) {}

CPackImage CPackImage::Read(CImage& image) {
    const std::array<std::uint32_t, 256>* palette = image.GetPalette();
    if (palette == nullptr || image.HasAlpha()) {
        return CPackImage(ReadPixels(image));
    }
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) *
                                      static_cast<std::size_t>(height));
    // Bottom row first, as a bitmap stores its rows: read in the file's order.
    for (int y = 0; y < height; ++y) {
        image.GetIndices(y, indices.data() + static_cast<std::size_t>(height - 1 - y) * width);
    }
    // As ReadPixels gives them: a picture without alpha is opaque.
    std::array<std::uint32_t, 256> opaque = *palette;
    for (std::uint32_t& argb : opaque) {
        argb |= 0xFF000000U;
    }
    return CPackImage(width, height, opaque, std::move(indices));
}

const CPixels& CPackImage::Pixels() const {
    if (!m_pixels) {
        auto pixels = std::make_unique<CPixels>();
        pixels->width = m_width;
        pixels->height = m_height;
        pixels->argb.resize(m_indices.size());
        for (std::size_t i = 0; i < m_indices.size(); ++i) {
            pixels->argb[i] = m_palette[m_indices[i]];
        }
        m_pixels = std::move(pixels);
    }
    return *m_pixels;
}

CPixels ResamplePixels(const CPixels& from, int width, int height) {
    if (from.width == width && from.height == height) {
        return from;
    }
    int xFactor = 0;
    int yFactor = 0;
    if (IsBinaryReduction(from.width, width, xFactor) &&
        IsBinaryReduction(from.height, height, yFactor)) {
        return ReduceByBlocks(from, xFactor, yFactor);
    }
    const CAxisTaps xTaps = AxisTaps(from.width, width);
    const CAxisTaps yTaps = AxisTaps(from.height, height);
    const auto w = static_cast<std::size_t>(width);
    // Rows first into sums, then columns of those.
    std::vector<CSample> rows(static_cast<std::size_t>(from.height) * w);
    for (std::size_t y = 0; y < static_cast<std::size_t>(from.height); ++y) {
        const std::uint32_t* const source = from.argb.data() + y * from.width;
        CSample* const out = rows.data() + y * w;
        for (std::size_t x = 0; x < w; ++x) {
            const std::uint32_t* const pixels = source + xTaps.first[x];
            const std::size_t begin = xTaps.begin[x];
            for (std::size_t i = 0; i < xTaps.begin[x + 1] - begin; ++i) {
                out[x].Add(pixels[i], xTaps.weights[begin + i]);
            }
        }
    }
    CPixels to;
    to.width = width;
    to.height = height;
    to.argb.resize(w * static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        const CSample* const source = rows.data() + static_cast<std::size_t>(yTaps.first[y]) * w;
        const std::size_t begin = yTaps.begin[y];
        const std::size_t count = yTaps.begin[y + 1] - begin;
        std::uint32_t* const out = to.argb.data() + y * w;
        for (std::size_t x = 0; x < w; ++x) {
            CSample sum;
            for (std::size_t i = 0; i < count; ++i) {
                sum.Add(source[i * w + x], yTaps.weights[begin + i]);
            }
            out[x] = sum.Argb();
        }
    }
    return to;
}

double CLikeness::Value() const {
    // The structural similarity of opposite patterns goes below 0: as unlike as can be.
    return std::clamp(std::min(structure, colour), 0.0, 1.0);
}

CLikeness MeasureLikeness(const CCoveragePage& page, const CBox& box, const CPixels& reduced) {
    CLikeness likeness;
    CBox onPage;
    if (!CutToPage(box, kPageSize, kPageSize, onPage) || reduced.width != box.Width() ||
        reduced.height != box.Height() ||
        page.pixels.size() != static_cast<std::size_t>(kPageSize) * kPageSize) {
        return likeness;
    }
    const int x0 = onPage.m_x0;
    const int x1 = onPage.m_x1;
    const int y0 = onPage.m_y0;
    const int y1 = onPage.m_y1;
    const int width = x1 - x0;
    const int height = y1 - y0;
    // The colour of the index the game draws transparent, which the page shows in its place.
    const std::uint32_t transparent = page.palette[0] & 0xFFFFFF;
    const auto ownColour = [&page, x0, y0](int x, int y) {
        return page.palette[page.pixels[static_cast<std::size_t>(y0 + y) * kPageSize + (x0 + x)]] &
               0xFFFFFF;
    };
    const auto packColour = [&reduced, &box, transparent, x0, y0](int x, int y) {
        const std::uint32_t colour = reduced.At(x0 + x - box.m_x0, y0 + y - box.m_y0);
        return ((colour >> 24) < 0x80 ? transparent : colour) & 0xFFFFFF;
    };
    // Most images of a pack show the page's own pixels: told at the first pixel that differs,
    // before anything is held.
    const auto differs = [&]() {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (ownColour(x, y) != packColour(x, y)) {
                    return true;
                }
            }
        }
        return false;
    };
    if (!differs()) {
        likeness.same = true;  // alike in every figure, without the windows' sums
        return likeness;
    }
    const std::size_t count = static_cast<std::size_t>(width) * height;
    std::vector<std::uint32_t> ownColours(count);
    std::vector<std::uint32_t> packColours(count);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            ownColours[i] = ownColour(x, y);
            packColours[i] = packColour(x, y);
        }
    }
    std::vector<double> own(count);
    std::vector<double> pack(count);
    for (std::size_t i = 0; i < count; ++i) {
        own[i] = Luma(ownColours[i]);
        pack[i] = Luma(packColours[i]);
    }
    const CWindowMeans means =
        CompareWindows(own, pack, ownColours, packColours, width, height, true);
    // An image enlarged with a smoothing filter comes back softened: it is as like the page as
    // it is like the page softened (in structure: the colours are those compared already).
    const CWindowMeans soft = CompareWindows(Softened(own, width, height), pack, ownColours,
                                             packColours, width, height, false);
    likeness.structure = std::max(means.structure, soft.structure);
    likeness.colour = std::max(0.0, 1 - kColourWeight * means.colourDistance);
    return likeness;
}

CLikeness MeasureLikeness(const CCoveragePage& page, const CBox& box, const CPackImage& image) {
    const std::vector<std::uint8_t>* indices = image.Indices();
    CBox onPage;
    if (indices != nullptr && image.Width() == box.Width() && image.Height() == box.Height() &&
        page.pixels.size() == static_cast<std::size_t>(kPageSize) * kPageSize &&
        CutToPage(box, kPageSize, kPageSize, onPage)) {
        // An opaque picture: each pixel is its index's colour. In the page's own palette (a
        // bitmap as a capture writes it), the same indices are the same colours.
        const std::array<std::uint32_t, 256>& colours = image.Palette();
        std::uint32_t paletteDiffers = 0;  // every entry looked at: many at a step
        for (std::size_t i = 0; i < colours.size(); ++i) {
            paletteDiffers |= (page.palette[i] ^ colours[i]) & 0xFFFFFF;
        }
        const bool samePalette = paletteDiffers == 0;
        const int width = onPage.m_x1 - onPage.m_x0;
        bool same = true;
        for (int y = onPage.m_y0; same && y < onPage.m_y1; ++y) {
            const std::uint8_t* own =
                page.pixels.data() + static_cast<std::size_t>(y) * kPageSize + onPage.m_x0;
            const std::uint8_t* pack = indices->data() +
                                       static_cast<std::size_t>(y - box.m_y0) * image.Width() +
                                       (onPage.m_x0 - box.m_x0);
            if (samePalette) {
                same = std::equal(own, own + width, pack);
                continue;
            }
            for (int x = 0; x < width; ++x) {
                if (((page.palette[own[x]] ^ colours[pack[x]]) & 0xFFFFFF) != 0) {
                    same = false;
                    break;
                }
            }
        }
        if (same) {
            CLikeness likeness;
            likeness.same = true;
            return likeness;
        }
    }
    return MeasureLikeness(page, box, image.Pixels());
}

std::string LikenessText(double likeness) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", std::clamp(likeness, -1.0, 1.0));
    return text;
}

CPreviewPicture ComposePreview(const CCoveragePage& page, const CPackImageSource& imageOf) {
    CPreviewPicture picture;
    ComposePreview(page, imageOf, picture);
    return picture;
}

void ComposePreview(const CCoveragePage& page, const CPackImageSource& imageOf,
                    CPreviewPicture& picture) {
    // The first readable pack rectangle containing each supplied rectangle, and its pixels.
    std::vector<const CPixels*> drawn(page.supplied.size(), nullptr);
    std::vector<std::pair<const CUsedRect*, std::size_t>> draws;
    for (const CUsedRect& rect : page.rects) {
        if (rect.status != CoverageStatus::Supplied) {
            continue;
        }
        for (std::size_t i = 0; i < page.supplied.size(); ++i) {
            if (!rect.box.IsInside(page.supplied[i].box)) {
                continue;
            }
            if (drawn[i] == nullptr) {
                drawn[i] = imageOf(i);
                if (drawn[i] == nullptr) {
                    continue;
                }
            }
            draws.emplace_back(&rect, i);
            break;
        }
    }

    std::map<int, int> factors;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        int factor = 0;
        if (drawn[i] != nullptr && IsWholeFactor(*drawn[i], page.supplied[i].box, factor)) {
            ++factors[factor];
        }
    }
    picture.factor = 1;
    int most = 0;
    for (const auto& [factor, count] : factors) {
        if (count >= most) {
            most = count;
            picture.factor = factor;
        }
    }
    const int f = picture.factor;
    picture.size = kPageSize * f;
    const std::size_t size = static_cast<std::size_t>(picture.size);
    // Every pixel is written below.
    picture.rgb.resize(size * size);
    // Each row of the page once, its pixels repeated f times; the row then copied f - 1 times.
    for (std::size_t y = 0; y < static_cast<std::size_t>(kPageSize); ++y) {
        std::uint32_t* const first = picture.rgb.data() + y * f * size;
        for (std::size_t x = 0; x < static_cast<std::size_t>(kPageSize); ++x) {
            const std::size_t source = y * kPageSize + x;
            const std::uint8_t index = source < page.pixels.size() ? page.pixels[source] : 0;
            std::fill_n(first + x * f, f, page.palette[index] & 0xFFFFFF);
        }
        for (int v = 1; v < f; ++v) {
            std::copy(first, first + size, first + v * size);
        }
    }

    bool changed = false;
    std::map<std::size_t, CPixels> scaled;
    for (const auto& [rect, i] : draws) {
        const CBox& packBox = page.supplied[i].box;
        const int width = static_cast<int>(packBox.Width()) * f;
        const int height = static_cast<int>(packBox.Height()) * f;
        const CPixels* image = drawn[i];
        if (image->width != width || image->height != height) {
            auto it = scaled.find(i);
            if (it == scaled.end()) {
                it = scaled.emplace(i, ResamplePixels(*image, width, height)).first;
            }
            image = &it->second;
        }
        CBox onPage;
        if (!CutToPage(rect->box, kPageSize, kPageSize, onPage)) {
            continue;
        }
        const int left = packBox.m_x0 * f;
        const int top = packBox.m_y0 * f;
        for (int y = onPage.m_y0 * f; y < onPage.m_y1 * f; ++y) {
            const std::uint32_t* const from =
                image->argb.data() + static_cast<std::size_t>(y - top) * image->width;
            std::uint32_t* const to = picture.rgb.data() + static_cast<std::size_t>(y) * size;
            for (int x = onPage.m_x0 * f; x < onPage.m_x1 * f; ++x) {
                const std::uint32_t argb = from[x - left];
                // A pixel the image leaves transparent shows what the game draws there: nothing
                // of the image, so the page's own colour stands for it.
                if ((argb >> 24) >= 0x80) {
                    changed = changed || to[x] != (argb & 0xFFFFFF);
                    to[x] = argb & 0xFFFFFF;
                }
            }
        }
    }
    picture.ownPixels = f == 1 && !changed;
}

CPreviewPicture ComposePreview(const CCoveragePage& page) {
    // Read on demand: an image no supplied rectangle shows is not read.
    std::map<std::size_t, std::unique_ptr<CPixels>> images;
    return ComposePreview(page, [&page, &images](std::size_t i) -> const CPixels* {
        const auto [it, added] = images.try_emplace(i);
        if (added) {
            if (const std::unique_ptr<CImage> image = ReadImage(page.supplied[i].path)) {
                it->second = std::make_unique<CPixels>(ReadPixels(*image));
            }
        }
        return it->second.get();
    });
}

}  // namespace ostrake
