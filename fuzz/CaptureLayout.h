// The capture fuzz target's folder and event encoding, shared with the seed maker: a capture
// root that already holds a page with region bitmaps, a mapping file, an equivalence file and
// user files, and the byte codes of the texture events.
#pragma once

#include <cstdint>
#include <string>

namespace ostrake::fuzz {

constexpr char kCaptureParent[] = "/work";
constexpr char kCaptureRoot[] = "/work/Capture";

// One event: an opcode byte (taken modulo kNumOps), then its operands.
enum CaptureOp : std::uint8_t {
    kOpCreate = 0,  // slot, format, width code, height code
    kOpDownload,    // slot, digest index, pixel seed
    kOpSelect,      // slot
    kOpDraw,        // vertex count, then two coordinate words per vertex
    kOpPalette,     // palette seed
    kOpName,        // digest index, four name number codes: puts an empty file so named
    kNumOps
};

// A slot byte below kFirstHighSlot names slot byte % 4; the others name slots 1020..1027, the
// last of the 1024 slots and four that do not exist.
constexpr std::uint8_t kFirstHighSlot = 248;
// A format byte below kFirstOtherFormat means TEX_FORMAT_P8; the others are themselves.
constexpr std::uint8_t kFirstOtherFormat = 224;
// Width and height codes index this table (modulo its size).
constexpr int kSizes[] = {256, 256, 256, 64, 16, 1, 0, -1, 257};
// Digest indexes are taken modulo this; page 0 is in the root already, page 2 is mapped.
constexpr int kNumPages = 4;
// A coordinate word w below kFirstExtremeWord gives kMinCoordinate + (w % kCoordinateSteps) / 4;
// the others index kExtremeCoordinates (modulo its size): far off the page, and beyond int.
constexpr float kMinCoordinate = -64.0f;
constexpr int kCoordinateSteps = 384 * 4 + 1;
constexpr std::uint16_t kFirstExtremeWord = 0xF000;
constexpr float kExtremeCoordinates[] = {-3.0e38f, -2147483904.0f, -1.0e9f,  -20000.0f,
                                         -257.0f,  256.5f,         20000.0f, 65536.0f,
                                         1.0e9f,   2147483648.0f,  3.0e38f};
// A name number code c below kFirstExtremeName is itself; the others index kExtremeNames.
constexpr std::uint8_t kFirstExtremeName = 224;
constexpr long long kExtremeNames[] = {-1,
                                       -20000,
                                       257,
                                       20000,
                                       65536,
                                       2147483647,
                                       -2147483648,
                                       2147483648,
                                       4294967296,
                                       -4294967297,
                                       99999999999999999};

}  // namespace ostrake::fuzz
