// Fuzz target: the capture engine, CTexHandlerOutput, fed a stream of CreateTexture, Download,
// SetPalette, Select and DrawPrimitive events decoded from the input (see CaptureLayout.h) over
// a capture root that already holds a page, pack files and user files, and empty files the
// input names like region bitmaps. Coordinates run from -64 to 320 in quarter steps and take
// extreme values (far off the page, beyond int), and so do the numbers in those names: the
// capture itself must keep what it writes within the page. Afterwards: no failure was
// recorded (the file system in memory never fails); no file outside a page folder was
// changed, added or deleted; every region bitmap written is a bitmap whose size matches its
// name; every region file that went was replaced by a written one
// that contains it; no temporary file is left.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CaptureLayout.h"
#include "FuzzSupport.h"
#include "box/Box.h"
#include "capture/TexHandlerOutput.h"
#include "image/BmpWriter.h"
#include "image/Image.h"
#include "pack/MappingFile.h"
#include "platform/Md5.h"
#include "platform/Path.h"

namespace ostrake::fuzz {
namespace {

struct CSlot {
    int width = 0;
    int height = 0;
};

Md5Digest PageDigest(int page) {
    const std::string name = "page " + std::to_string(page);
    return ComputeMd5(name.data(), name.size());
}

std::string PageKey(int page) {
    return CMappingFile::KeyFromDigest(PageDigest(page));
}

std::string Root(const std::string& relative) {
    return JoinPath(kCaptureRoot, relative);
}

// The page folders the capture may write to: the key folders and the mapped folder of page 2.
const std::vector<std::string>& PageFolders() {
    static const std::vector<std::string> folders = {
        Root(PageKey(0)), Root(PageKey(1)), Root("mapped/" + PageKey(2)), Root(PageKey(3))};
    return folders;
}

// Pixel bytes that differ from their neighbours; page pixels are taken from seed onwards.
const std::vector<std::uint8_t>& PixelSource() {
    static const std::vector<std::uint8_t> source = [] {
        std::vector<std::uint8_t> bytes(257 * 257 + 256);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
        }
        return bytes;
    }();
    return source;
}

// The bytes of a region bitmap of a page, written once by the bitmap writer.
const std::string& RegionBitmap(const CBox& box) {
    static std::map<std::string, std::string> bitmaps;
    std::string& bytes = bitmaps[box.Text()];
    if (bytes.empty()) {
        CMemoryFileSystem files;
        CScopedFileSystem scoped(files);
        CBmpWriter writer(TEX_FORMAT_P8, 256, 256);
        const std::uint32_t palette[256] = {};
        writer.SetPixels(PixelSource().data());
        writer.SetPalette(palette);
        Check(static_cast<bool>(writer.Write("/region.bmp", &box)), "the set-up is written");
        bytes = *files.Find("/region.bmp");
    }
    return bytes;
}

void AddRegion(CMemoryFileSystem& files, const std::string& folder, const CBox& box) {
    files.AddFile(JoinPath(folder, box.Text() + ".bmp"), RegionBitmap(box));
}

void AddCaptureRoot(CMemoryFileSystem& files) {
    const std::string k0 = PageKey(0);
    files.AddFile(JoinPath(kCaptureParent, "notes.txt"), "user notes\n");
    files.AddFile(Root("readme.txt"), "capture of my levels\r\n");
    files.AddFile(Root("map.txt"), "ORVELT TEXTURE MAPPING\r\nROOT: .\\\r\n" + PageKey(2) +
                                       " mapped\\" + PageKey(2) + "\r\n");
    files.AddFolder(Root("mapped"));
    files.AddFile(Root("equiv.txt"),
                  "ORVELT TEXTURE EQUIV\r\n\r\nBeginEquiv\r\n" + k0 + "\\(0--16)(0--16)\r\n" +
                      PageKey(1) + "\\(16--48)(16--48)\r\nEndEquiv\r\n\r\nBeginEquiv\r\n" + k0 +
                      "\\(32--64)(0--32)\r\n" + PageKey(3) + "\\(0--32)(0--32)\r\nEndEquiv\r\n");
    AddRegion(files, Root(k0), CBox(0, 16, 0, 16));
    AddRegion(files, Root(k0), CBox(32, 64, 0, 32));
    AddRegion(files, Root("shared"), CBox(100, 120, 100, 110));
    files.AddFile(Root(k0 + "/(100--120)(100--110).lnk"),
                  "TLNK:shared\\(100--120)(100--110).bmp\r\n");
}

int Slot(CFuzzInput& input) {
    const std::uint8_t code = input.Byte();
    return code < kFirstHighSlot ? code % 4 : 1020 + (code - kFirstHighSlot);
}

int Size(CFuzzInput& input) {
    return kSizes[input.Byte() % (sizeof kSizes / sizeof kSizes[0])];
}

float Coordinate(CFuzzInput& input) {
    const std::uint16_t word = input.Word();
    if (word >= kFirstExtremeWord) {
        constexpr std::size_t count = sizeof kExtremeCoordinates / sizeof kExtremeCoordinates[0];
        return kExtremeCoordinates[(word - kFirstExtremeWord) % count];
    }
    return kMinCoordinate + static_cast<float>(word % kCoordinateSteps) / 4;
}

long long NameNumber(CFuzzInput& input) {
    const std::uint8_t code = input.Byte();
    if (code >= kFirstExtremeName) {
        return kExtremeNames[(code - kFirstExtremeName) %
                             (sizeof kExtremeNames / sizeof kExtremeNames[0])];
    }
    return code;
}

// Runs the events; the empty files that name events put are recorded in named.
void RunEvents(CFuzzInput& input, CTexHandlerOutput& handler, CMemoryFileSystem& files,
               std::map<std::string, std::string>& named) {
    std::map<int, CSlot> slots;
    std::vector<std::uint8_t> pixels;
    while (!input.Empty()) {
        switch (input.Byte() % kNumOps) {
            case kOpCreate: {
                const int slot = Slot(input);
                const std::uint8_t format = input.Byte();
                const int width = Size(input);
                const int height = Size(input);
                handler.CreateTexture(static_cast<unsigned>(slot),
                                      format < kFirstOtherFormat ? TEX_FORMAT_P8 : format, width,
                                      height, 0);
                slots[slot] = {width, height};
                break;
            }
            case kOpDownload: {
                const int slot = Slot(input);
                const int page = input.Byte() % kNumPages;
                const std::uint8_t seed = input.Byte();
                const CSlot size = slots[slot];
                const std::size_t count = static_cast<std::size_t>(std::max(size.width, 0)) *
                                          static_cast<std::size_t>(std::max(size.height, 0));
                const std::uint8_t* source = PixelSource().data() + seed;
                pixels.assign(source, source + count);
                handler.Download(static_cast<unsigned>(slot), PageDigest(page), pixels.data());
                break;
            }
            case kOpSelect:
                handler.Select(static_cast<unsigned>(Slot(input)));
                break;
            case kOpDraw: {
                TexVertex vertices[4];
                const int count = input.Byte() % 5;
                for (int i = 0; i < count; ++i) {
                    vertices[i].oneOverW = 1.0f;
                    vertices[i].sOverW = Coordinate(input);
                    vertices[i].tOverW = Coordinate(input);
                }
                handler.DrawPrimitive(count, vertices);
                break;
            }
            case kOpPalette: {
                const std::uint8_t seed = input.Byte();
                std::uint32_t palette[256];
                for (std::uint32_t i = 0; i < 256; ++i) {
                    palette[i] = (i * seed * 0x010305u) & 0xFFFFFFu;
                }
                handler.SetPalette(palette);
                break;
            }
            case kOpName: {
                const std::string& folder = PageFolders()[input.Byte() % PageFolders().size()];
                long long n[4];
                for (long long& number : n) {
                    number = NameNumber(input);
                }
                const std::string path = JoinPath(
                    folder, "(" + std::to_string(n[0]) + "--" + std::to_string(n[1]) + ")(" +
                                std::to_string(n[2]) + "--" + std::to_string(n[3]) + ").bmp");
                if (!GetFileSystem().OpenRead(path)) {
                    files.AddFile(path, "");
                    named[path] = "";
                }
                break;
            }
        }
    }
}

bool InPageFolder(const std::string& path) {
    for (const std::string& folder : PageFolders()) {
        if (path.compare(0, folder.size() + 1, folder + "/") == 0 &&
            path.find('/', folder.size() + 1) == std::string::npos) {
            return true;
        }
    }
    return false;
}

// The file's region when its name is exactly a rectangle and ".bmp".
bool RegionOf(const std::string& path, CBox& box) {
    const std::string name = path.substr(path.rfind('/') + 1);
    return ParseBoxName(name, box) && name == box.Text() + ".bmp";
}

void CheckCapture(CMemoryFileSystem& files, const std::map<std::string, std::string>& before,
                  const std::map<std::string, std::string>& named) {
    for (const auto& file : before) {
        const std::string* now = files.Find(file.first);
        if (!InPageFolder(file.first)) {
            Check(now != nullptr && *now == file.second, "files outside page folders stay");
            continue;
        }
        CBox gone;
        if (now == nullptr && RegionOf(file.first, gone)) {
            const std::string folder = file.first.substr(0, file.first.rfind('/'));
            bool replaced = false;
            for (const std::string& path : files.Files()) {
                CBox box;
                replaced = replaced || (path.compare(0, folder.size() + 1, folder + "/") == 0 &&
                                        RegionOf(path, box) && gone.IsInside(box));
            }
            Check(replaced, "a region file goes only when a containing one was written");
        }
    }
    for (const std::string& path : files.Files()) {
        Check(before.count(path) != 0 || InPageFolder(path), "new files lie in page folders");
        Check(path.find("/.~") == std::string::npos, "no temporary file is left");
        CBox box;
        if (!InPageFolder(path) || !RegionOf(path, box)) {
            continue;
        }
        const auto put = named.find(path);
        if (put != named.end() && *files.Find(path) == put->second) {
            continue;  // the empty file named by the input, as it was put
        }
        std::unique_ptr<CImage> image = ReadImage(path);
        Check(image != nullptr, "a region file is a bitmap");
        Check(image->GetWidth() == box.Width() && image->GetHeight() == box.Height(),
              "a region bitmap's size matches its name");
    }
}

}  // namespace
}  // namespace ostrake::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostrake;
    fuzz::CMemoryFileSystem files;
    CScopedFileSystem scoped(files);
    fuzz::AddCaptureRoot(files);
    std::map<std::string, std::string> before;
    for (const std::string& path : files.Files()) {
        before[path] = *files.Find(path);
    }
    fuzz::CFuzzInput input(data, size);
    std::map<std::string, std::string> named;
    {
        CTexHandlerOutput handler(fuzz::kCaptureRoot);
        fuzz::RunEvents(input, handler, files, named);
        handler.Flush();
        fuzz::Check(handler.GetFailures().Count() == 0, "nothing fails on a sound disk");
    }
    fuzz::CheckCapture(files, before, named);
    return 0;
}
