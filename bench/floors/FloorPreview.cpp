// Floor of preview: reads and decodes every image of a pack of page folders once, with the
// program's own image reader, and writes one picture per page, FACTOR times the page's size,
// with the program's own PNG writer (so decoding and encoding cost what they cost the
// program). Each image goes onto its page at its rectangle (from its name) times FACTOR; the
// rest of the page is noise enlarged FACTOR times, as the synthetic levels' pixels are, in
// colours of the images, so that the pictures take as long to compress as the preview's.
//
// usage: ostrake_floor_preview PACK FACTOR OUTPUT_FOLDER
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Floor.h"
#include "image/Image.h"
#include "image/PngWriter.h"

namespace ostrake::floors {
namespace {

constexpr int kPageSize = 256;

// One image read from the page's folder: where it goes and its pixels, top row first.
struct CPlaced {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

void WritePage(const std::string& folder, const std::string& output, int factor) {
    std::vector<CPlaced> images;
    // The colours of the images' top rows, at most 256: the noise takes its colours from them,
    // as a page's own pixels share the palette of its region bitmaps, so that the picture has
    // as many colours as the preview's and its PNG writer encodes it alike.
    std::vector<std::uint32_t> colours;
    Walk(folder, [&](const std::string& path, bool isFolder) {
        int x0 = 0;
        int x1 = 0;
        int y0 = 0;
        int y1 = 0;
        const std::string name = path.substr(folder.size() + 1);
        if (isFolder || std::sscanf(name.c_str(), "(%d--%d)(%d--%d)", &x0, &x1, &y0, &y1) != 4) {
            return;
        }
        const std::unique_ptr<CImage> image = ReadImage(path);
        if (!image) {
            Fail(path);
        }
        CPlaced& placed = images.emplace_back();
        placed.left = x0 * factor;
        placed.top = y0 * factor;
        placed.width = image->GetWidth();
        placed.height = image->GetHeight();
        placed.pixels.resize(static_cast<std::size_t>(placed.width) * placed.height);
        // Bottom row (y = 0) first, the order a bitmap stores its rows in.
        for (int y = 0; y < placed.height; ++y) {
            image->GetPixels(0, y, placed.width,
                             placed.pixels.data() +
                                 static_cast<std::size_t>(placed.height - 1 - y) * placed.width);
        }
        for (int x = 0; x < placed.width && colours.size() < 256; ++x) {
            const std::uint32_t colour = placed.pixels[static_cast<std::size_t>(x)] & 0xFFFFFF;
            if (std::find(colours.begin(), colours.end(), colour) == colours.end()) {
                colours.push_back(colour);
            }
        }
    });
    if (colours.empty()) {
        colours.push_back(0);
    }

    const int size = kPageSize * factor;
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(size) * size);
    std::uint32_t noise = 2463534242U;
    for (int y = 0; y < kPageSize; ++y) {
        for (int x = 0; x < kPageSize; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            for (int v = 0; v < factor; ++v) {
                std::uint32_t* row =
                    picture.data() + static_cast<std::size_t>(y * factor + v) * size;
                std::fill_n(row + x * factor, factor, colours[noise % colours.size()]);
            }
        }
    }
    for (const CPlaced& placed : images) {
        for (int y = 0; y < placed.height; ++y) {
            const int top = placed.top + y;
            if (top < 0 || top >= size) {
                continue;
            }
            const int left = std::max(0, placed.left);
            const int count = std::min(placed.width, size - left);
            for (int x = 0; x < count; ++x) {
                picture[static_cast<std::size_t>(top) * size + left + x] =
                    placed.pixels[static_cast<std::size_t>(y) * placed.width + x] & 0xFFFFFF;
            }
        }
    }
    if (!WritePngRgb(output, size, size, picture)) {
        Fail(output);
    }
}

}  // namespace
}  // namespace ostrake::floors

int main(int argc, char** argv) {
    using namespace ostrake::floors;
    const int factor = argc == 4 ? std::atoi(argv[2]) : 0;
    if (factor < 1 || factor > 32) {
        std::fprintf(stderr, "usage: ostrake_floor_preview PACK FACTOR OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string pack = argv[1];
    const std::string output = argv[3];
    if (::mkdir(output.c_str(), 0755) != 0 && errno != EEXIST) {
        Fail(output);
    }
    std::vector<std::string> pages;
    DIR* dir = ::opendir(pack.c_str());
    if (dir == nullptr) {
        Fail(pack);
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && entry->d_type == DT_DIR) {
            pages.push_back(name);
        }
    }
    ::closedir(dir);
    for (const std::string& page : pages) {
        WritePage(pack + "/" + page, output + "/" + page + ".png", factor);
    }
    return 0;
}
