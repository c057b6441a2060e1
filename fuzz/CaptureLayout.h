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
// A coordinate word w gives kMinCoordinate + (w % kCoordinateSteps) / 4.
constexpr float kMinCoordinate = -64.0f;
constexpr int kCoordinateSteps = 384 * 4 + 1;

}  // namespace ostrake::fuzz
