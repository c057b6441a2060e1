// Prints each image's size and the MD5 of its pixels (as 0xAARRGGBB words, rows top first), so
// that two encodings of one picture (libpng's and WIC's) can be compared by what they show.
//   ostrake_image_pixels FILE...
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "image/Image.h"
#include "platform/Md5.h"

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::unique_ptr<ostrake::CImage> image = ostrake::ReadImage(argv[i]);
        if (!image) {
            std::printf("%s unreadable\n", argv[i]);
            status = 1;
            continue;
        }
        ostrake::CMd5 md5;
        std::vector<std::uint32_t> row(static_cast<std::size_t>(image->GetWidth()));
        for (std::int32_t y = 0; y < image->GetHeight(); ++y) {
            image->GetPixels(0, y, image->GetWidth(), row.data());
            md5.Update(row.data(), row.size() * sizeof row[0]);
        }
        std::printf("%s %dx%d ", argv[i], image->GetWidth(), image->GetHeight());
        for (const std::uint8_t byte : md5.Final()) {
            std::printf("%02X", byte);
        }
        std::printf("\n");
    }
    return status;
}
