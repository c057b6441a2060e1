/*
 * Runs RunGenerate on small capture folders built from made-up images and checks the file it
 * writes, its messages and the order of its steps. Helpers compute the expected key of a picture
 * apart from the tested code, which is needed because the groups come out in key order. Several
 * tests share one capture root of two pages. A recording UI supplies the output path and keeps
 * prompts and messages, while replacement file systems log or fail chosen calls; these are
 * installed through a CScopedFileSystem, so the run has to happen within its lifetime.
 */
#include "equiv/GenerateOperation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Md5.h"
#ifndef _WIN32
#include "support/ChildProcess.h"
#endif
#include "support/EquivText.h"
#include "support/ForwardingFileSystem.h"
#include "support/ImageBuilder.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

using test::BuildBmp;
using test::BuildPng;
using test::CBmpLayout;
using test::CPngLayout;
using test::CRecordingUi;
using test::CTempDir;
using test::ReadBytes;
using test::WriteBytes;

using Group = std::vector<std::string>;

const std::string kPage1 = "0123456789ABCDEF0123456789ABCDEF";
const std::string kPage2 = "FEDCBA9876543210FEDCBA9876543210";

// An 8-bit bitmap as the capture writes it: palette entries with a zero fourth byte.
std::string Bitmap8(std::int32_t width, std::int32_t height, std::uint32_t firstColour) {
    CBmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bitsPerPixel = 8;
    for (std::uint32_t n = 0; n < 256; ++n) {
        // Each index gets its own colour near the start of the table: from 0x102030 the first
        // three are 0x102030, 0x132537 and 0x162A3E. The mask keeps the fourth byte zero.
        layout.palette.push_back((firstColour + n * 0x030507) & 0xFFFFFF);
    }
    for (std::int32_t i = 0; i < width * height; ++i) {
        layout.pixels.push_back(static_cast<std::uint32_t>(i % 3));
    }
    return BuildBmp(layout);
}

// The key of ARGB pixels fed as four little-endian bytes each, formed here independently.
std::string KeyOf(const std::vector<std::uint32_t>& pixels) {
    std::string bytes;
    for (std::uint32_t p : pixels) {
        // Lowest byte first: 0x00102030 gives 30 20 10 00, whatever the byte order of the machine.
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<char>((p >> shift) & 0xFF));
        }
    }
    std::string key;
    for (std::uint8_t b : ComputeMd5(bytes.data(), bytes.size())) {
        // Two digits and the closing NUL. Upper case with a leading zero keeps string order equal
        // to the order of the digest bytes.
        char text[3];
        std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(b));
        key += text;
    }
    return key;
}

std::string KeyOfBitmap8(std::int32_t width, std::int32_t height, std::uint32_t firstColour) {
    std::vector<std::uint32_t> pixels;
    // Repeats the colour steps of Bitmap8 without going through a bitmap file. The fourth byte,
    // alpha, stays 0, so the key is that of a picture with alpha 0.
    for (std::int32_t i = 0; i < width * height; ++i) {
        pixels.push_back((firstColour + static_cast<std::uint32_t>(i % 3) * 0x030507) & 0xFFFFFF);
    }
    return KeyOf(pixels);
}

// Pictures A and B appear in both pages and A twice in page 1; C appears once. A is met first
// but has the larger key, so key order and folder order differ.
struct CCaptureRoot {
    std::string root;
    std::uint32_t colourA = 0x102030;
    std::uint32_t colourB = 0x405060;
    Group groupA, groupB;
};

CCaptureRoot MakeCaptureRoot(const CTempDir& dir) {
    CCaptureRoot c;
    c.root = dir / "Capture";
    // Which colour has the larger key depends on MD5, so it is settled here. The swap must come
    // before the bitmaps are built, or the files would hold the colours the other way round.
    if (KeyOfBitmap8(2, 2, c.colourA) < KeyOfBitmap8(2, 2, c.colourB)) {
        std::swap(c.colourA, c.colourB);
    }
    const std::string a = Bitmap8(2, 2, c.colourA);
    const std::string b = Bitmap8(2, 2, c.colourB);
    WriteBytes(c.root + "/" + kPage1 + "/(0--2)(0--2).bmp", a);
    WriteBytes(c.root + "/" + kPage1 + "/(2--4)(0--2).bmp", b);
    WriteBytes(c.root + "/" + kPage1 + "/(4--6)(0--2).bmp", a);
    // Same bytes as region A: if this file were taken for a region, group A would gain an entry.
    WriteBytes(c.root + "/" + kPage1 + "/Complete.bmp", a);
    WriteBytes(c.root + "/" + kPage2 + "/(0--2)(0--2).bmp", b);
    WriteBytes(c.root + "/" + kPage2 + "/(8--10)(0--2).bmp", Bitmap8(2, 2, 0x777777));
    WriteBytes(c.root + "/" + kPage2 + "/Complete.bmp", b);
    WriteBytes(c.root + "/CUT1keys.txt", kPage1 + "\n" + kPage2 + "\n");
    // An entry is the page folder, a backslash and the file name without its last extension, on
    // each platform.
    c.groupA = {kPage1 + "\\(0--2)(0--2)", kPage1 + "\\(4--6)(0--2)"};
    c.groupB = {kPage1 + "\\(2--4)(0--2)", kPage2 + "\\(0--2)(0--2)"};
    return c;
}

TEST(GenerateOperationTest, IdenticalRegionsAreGroupedInKeyOrder) {
    CTempDir dir;
    const CCaptureRoot capture = MakeCaptureRoot(dir);
    CRecordingUi ui(dir / "equiv.txt");
    EXPECT_EQ(RunGenerate(capture.root, ui), OperationStatus::Succeeded);
    EXPECT_EQ(ReadBytes(dir / "equiv.txt"), test::EquivFileBytes({capture.groupB, capture.groupA}));
    EXPECT_EQ(ui.m_prompts, std::vector<std::string>{"equiv.txt"});
    // Two groups of two regions each; the region that matches nothing is not counted. / binds
    // tighter than +, so the path is joined before the text is put together.
    EXPECT_EQ(ui.m_messages, std::vector<std::string>{"File generated: 2 groups of 4 regions in " +
                                                      dir / "equiv.txt"});
    EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Result});
    EXPECT_EQ(ui.m_written, std::vector<std::string>{dir / "equiv.txt"});
}

// Records, in one sequence, the files opened for reading, the prompt and the progress reports.
class CEventLog : public test::CForwardingFileSystem, public CRecordingUi {
public:
    CEventLog(std::string root, std::string output)
        : CRecordingUi(std::move(output)), m_root(std::move(root)) {}

    std::vector<std::string> m_events;

    COpened<CReadFile> OpenRead(const std::string& path) override {
        // Cuts the root and the slash after it. substr throws when the start lies beyond the end,
        // so min limits it and a path shorter than that is logged as an empty rest.
        m_events.push_back("read " + path.substr(std::min(path.size(), m_root.size() + 1)));
        return GetRealFileSystem().OpenRead(path);
    }
    std::string ChooseOutputFile(const std::string& defaultName) override {
        m_events.push_back("prompt " + defaultName);
        // The base class still records the prompt and supplies the output path, without which the
        // run would end as cancelled.
        return CRecordingUi::ChooseOutputFile(defaultName);
    }
    void ReportProgress(const std::string& what, std::size_t done, std::size_t total) override {
        m_events.push_back(what + " " + std::to_string(done) + "/" + std::to_string(total));
    }

private:
    std::string m_root;
};

TEST(GenerateOperationTest, OnlyRegionFilesAreReadAndThePromptFollowsTheScan) {
    CTempDir dir;
    const CCaptureRoot capture = MakeCaptureRoot(dir);
    // One object plays both parts, so reads, prompt and progress land in a single list whose order
    // can be compared.
    CEventLog log(capture.root, dir / "equiv.txt");
    {
        CScopedFileSystem scope(log);
        EXPECT_EQ(RunGenerate(capture.root, log), OperationStatus::Succeeded);
    }
    // Content met for the first time is read once. When region (4--6) of page 1 repeats that of
    // (0--2), the earlier file is read a second time; on page 2 the same happens to (2--4) of page
    // 1. Region (8--10) repeats nothing and costs one read. Complete.bmp and the key list do not
    // appear, and the prompt waits for the last page.
    const std::vector<std::string> expected = {
        "read " + kPage1 + "/(0--2)(0--2).bmp",
        "read " + kPage1 + "/(2--4)(0--2).bmp",
        "read " + kPage1 + "/(4--6)(0--2).bmp",
        // The first image of content met again is read once more, for its content key.
        "read " + kPage1 + "/(0--2)(0--2).bmp",
        "Generating 1/2",
        "read " + kPage2 + "/(0--2)(0--2).bmp",
        "read " + kPage1 + "/(2--4)(0--2).bmp",
        "read " + kPage2 + "/(8--10)(0--2).bmp",
        "Generating 2/2",
        "prompt equiv.txt",
    };
    EXPECT_EQ(log.m_events, expected);
}

// Fails every open of one file after the first.
class CReadOnceFileSystem : public test::CForwardingFileSystem {
public:
    explicit CReadOnceFileSystem(std::string path) : m_path(std::move(path)) {}
    COpened<CReadFile> OpenRead(const std::string& path) override {
        // && stops at the first false operand, so only opens of this path are counted. The first
        // sees 0 and goes through, the later ones fail.
        if (path == m_path && m_opened++ > 0) {
            return CFileResult{FileFailure::Missing, "No such file or directory"};
        }
        return GetRealFileSystem().OpenRead(path);
    }

private:
    std::string m_path;
    int m_opened = 0;
};

TEST(GenerateOperationTest, FirstImageOfAContentGoneWhenMetAgainMatchesNothing) {
    CTempDir dir;
    const CCaptureRoot capture = MakeCaptureRoot(dir);
    // A third file with content A: the first one drops out, and a group needs two that are left.
    WriteBytes(capture.root + "/" + kPage2 + "/(4--6)(0--2).bmp", Bitmap8(2, 2, capture.colourA));
    CReadOnceFileSystem fileSystem(capture.root + "/" + kPage1 + "/(0--2)(0--2).bmp");
    CRecordingUi ui(dir / "equiv.txt");
    {
        CScopedFileSystem scope(fileSystem);
        // On meeting (4--6) of page 1 the run goes back to (0--2), cannot open it and goes on
        // without it; the lost file does not fail the run.
        EXPECT_EQ(RunGenerate(capture.root, ui), OperationStatus::Succeeded);
    }
    const Group laterA = {kPage1 + "\\(4--6)(0--2)", kPage2 + "\\(4--6)(0--2)"};
    EXPECT_EQ(ReadBytes(dir / "equiv.txt"), test::EquivFileBytes({capture.groupB, laterA}));
}

TEST(GenerateOperationTest, RegionFilesAreFoundByNameAndReadByContent) {
    CTempDir dir;
    const std::string root = dir / "Capture";
    // One picture throughout, so a file wrongly taken for a region would show as an extra entry in
    // the single group.
    const std::string picture = Bitmap8(2, 2, 0x123456);
    const std::string page = root + "/" + kPage1;
    WriteBytes(page + "/(0--2)(0--2)", picture);          // no extension
    WriteBytes(page + "/(0--2)(0--2).old.bmp", picture);  // only the last one is cut
    WriteBytes(page + "/(0--2)(2--4).png", picture);      // the content decides the reader
    WriteBytes(page + "/(0--2)(4--6).bmp", "not an image");
    WriteBytes(page + "/(0--2)(6--8).bmp/inner.bmp", picture);  // a folder is no image
    // Without the closing bracket, or with text before the first one, as in the next file, the
    // name is not a region's.
    WriteBytes(page + "/(0--2 picture.bmp", picture);
    WriteBytes(page + "/x(0--2)(0--2).bmp", picture);
    WriteBytes(root + "/(0--1)(0--1)/(1--3)(1--3).bmp", picture);  // a page folder so named
    WriteBytes(root + "/(0--2)(0--2).bmp", picture);               // not in a page folder
    WriteBytes(root + "/" + kPage2 + "/deeper/(0--2)(0--2).bmp", picture);

    CRecordingUi ui(dir / "equiv.txt");
    EXPECT_EQ(RunGenerate(root, ui), OperationStatus::Succeeded);
    // Sorted as plain text: ( comes before 0, so the folder named like a region leads, and .old
    // follows the name it extends.
    const Group group = {"(0--1)(0--1)\\(1--3)(1--3)", kPage1 + "\\(0--2)(0--2)",
                         kPage1 + "\\(0--2)(0--2).old", kPage1 + "\\(0--2)(2--4)"};
    EXPECT_EQ(ReadBytes(dir / "equiv.txt"), test::EquivFileBytes({group}));
}

TEST(GenerateOperationTest, NamesWithLineEndsAreSkippedAndEachEntryIsMadeOnce) {
#ifndef _WIN32
    CTempDir dir;
    const std::string root = dir / "Capture";
    const std::string picture = Bitmap8(2, 2, 0x123456);
    const std::string page = root + "/" + kPage1;
    WriteBytes(page + "/(0--2)(0--2)", picture);
    WriteBytes(page + "/(0--2)(0--2).bmp", picture);  // the same entry again
    WriteBytes(page + "/(0--2)(0--2).png", "not an image");
    WriteBytes(page + "/(2--4)(0--2).bmp", "not an image");
    WriteBytes(page + "/(2--4)(0--2).png", picture);  // the first readable one counts
    // The output is made of lines, so a line end in an entry would split it; the name with
    // BeginEquiv after CR LF would even put a marker word on a line of its own.
    WriteBytes(page + "/(4--6)(0--2)\n.bmp", picture);
    WriteBytes(page + "/(6--8)(0--2).bmp\r", picture);
    WriteBytes(page + "/(8--10)(0--2)\r\nBeginEquiv.bmp", picture);
    WriteBytes(root + "/P\nQ/(0--2)(0--2).bmp", picture);
    // 2147483648 is one more than a signed 32-bit number holds, and the name is not accepted as a
    // region.
    WriteBytes(root + "/" + kPage2 + "/(2147483648--4)(0--2).bmp", picture);
    WriteBytes(root + "/" + kPage2 + "/(0--2)(0--2).bmp", picture);

    CRecordingUi ui(dir / "equiv.txt");
    EXPECT_EQ(RunGenerate(root, ui), OperationStatus::Succeeded);
    const Group group = {kPage1 + "\\(0--2)(0--2)", kPage1 + "\\(2--4)(0--2)",
                         kPage2 + "\\(0--2)(0--2)"};
    EXPECT_EQ(ReadBytes(dir / "equiv.txt"), test::EquivFileBytes({group}));
#else
    GTEST_SKIP() << "Windows file names cannot hold CR or LF";
#endif
}

TEST(GenerateOperationTest, TopDownBitmapHasTheKeyOfItsBottomUpFile) {
    CTempDir dir;
    CBmpLayout bottomUp;
    bottomUp.width = 3;
    bottomUp.height = 2;
    bottomUp.pixels = {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112};
    CBmpLayout topDown = bottomUp;
    // In a BMP file a negative height means rows stored from the top down. The same picture
    // therefore needs its two rows of three pixels in the opposite order.
    topDown.height = -2;
    topDown.pixels = {0x0A0B0C, 0x0D0E0F, 0x101112, 0x010203, 0x040506, 0x070809};
    WriteBytes(dir / "Capture/P/(0--3)(0--2).bmp", BuildBmp(bottomUp));
    WriteBytes(dir / "Capture/Q/(0--3)(0--2).bmp", BuildBmp(topDown));
    CRecordingUi ui(dir / "equiv.txt");
    EXPECT_EQ(RunGenerate(dir / "Capture", ui), OperationStatus::Succeeded);
    EXPECT_EQ(ReadBytes(dir / "equiv.txt"),
              test::EquivFileBytes({{"P\\(0--3)(0--2)", "Q\\(0--3)(0--2)"}}));
}

TEST(GenerateOperationTest, GroupsFollowTheArgbSequenceNotTheShapeOrFormat) {
    CTempDir dir;
    const std::string page = dir / "Capture/";
    const std::uint32_t colour = 0x332211;

    // One colour with alpha 0 (bitmaps) and with alpha 255 (opaque PNG files).
    CBmpLayout bmp24;
    bmp24.width = 4;
    bmp24.height = 4;
    // 16 pixels here and 16 in each of the next three images, so the first two differ from one
    // another only in shape and bit depth, the PNG pair only in shape.
    bmp24.pixels.assign(16, colour);
    CBmpLayout bmp8;
    bmp8.width = 2;
    bmp8.height = 8;
    bmp8.bitsPerPixel = 8;
    bmp8.palette.assign(256, colour);
    bmp8.pixels.assign(16, 7);
    CPngLayout png;
    png.colorType = test::kPngRgb;
    png.width = 4;
    png.height = 4;
    png.rows.assign(4, {0x33, 0x22, 0x11, 0x33, 0x22, 0x11, 0x33, 0x22, 0x11, 0x33, 0x22, 0x11});
    CPngLayout wide = png;
    wide.width = 16;
    wide.height = 1;
    wide.rows.assign(1, {});
    for (int i = 0; i < 16; ++i) {
        wide.rows[0].insert(wide.rows[0].end(), {0x33, 0x22, 0x11});
    }
    // Rows wider than the digest's piece of pixels: 5000 x 2 and 10000 x 1 of one sequence.
    CBmpLayout tall;
    tall.width = 5000;
    tall.height = 2;
    for (std::uint32_t i = 0; i < 10000; ++i) {
        // The mask leaves the top byte 0, matching the alpha 0 that the bitmaps give, so these
        // values can go straight to KeyOf.
        tall.pixels.push_back((i * 0x010203) & 0xFFFFFF);
    }
    CBmpLayout flat = tall;
    flat.width = 10000;
    flat.height = 1;

    WriteBytes(page + "P/(0--4)(0--4).bmp", BuildBmp(bmp24));
    WriteBytes(page + "P/(0--2)(0--8).bmp", BuildBmp(bmp8));
    WriteBytes(page + "P/(4--8)(0--4).png", BuildPng(png));
    WriteBytes(page + "Q/(0--16)(0--1).png", BuildPng(wide));
    WriteBytes(page + "Q/(0--5000)(0--2).bmp", BuildBmp(tall));
    WriteBytes(page + "R/(0--10000)(0--1).bmp", BuildBmp(flat));

    // The keys are paired with the entries and sorted, because the output order follows from MD5
    // and cannot be read off the folder order. Alpha is part of the key: the same colour with
    // 0xFF000000 makes a group of its own.
    std::vector<std::pair<std::string, Group>> groups = {
        {KeyOf(std::vector<std::uint32_t>(16, colour)), {"P\\(0--2)(0--8)", "P\\(0--4)(0--4)"}},
        {KeyOf(std::vector<std::uint32_t>(16, 0xFF000000 | colour)),
         {"P\\(4--8)(0--4)", "Q\\(0--16)(0--1)"}},
        {KeyOf(tall.pixels), {"Q\\(0--5000)(0--2)", "R\\(0--10000)(0--1)"}},
    };
    std::sort(groups.begin(), groups.end());

    CRecordingUi ui(dir / "equiv.txt");
    EXPECT_EQ(RunGenerate(dir / "Capture", ui), OperationStatus::Succeeded);
    EXPECT_EQ(ReadBytes(dir / "equiv.txt"),
              test::EquivFileBytes({groups[0].second, groups[1].second, groups[2].second}));
}

TEST(GenerateOperationTest, EndsWithOneMessageForEachOutcome) {
    CTempDir dir;
    WriteBytes(dir / "Capture/P/(0--2)(0--2).bmp", Bitmap8(2, 2, 0x010203));
    WriteBytes(dir / "Capture/Q/(0--2)(0--2).bmp", Bitmap8(2, 2, 0x010203));
    WriteBytes(dir / "Empty/notes.txt", "no page folder here");
    test::CTempDir folder;
    const struct {
        const char* name;
        std::string input;
        std::string output;
        OperationStatus status;
        std::string message;
        MessageKind kind;
        bool prompted;
        const char* file;  // expected text of the output, null when none is written
    } cases[] = {
        {"missing input folder", dir / "Nothing", dir / "a.txt", OperationStatus::Failed,
         "Capture root not found: " + dir / "Nothing", MessageKind::Failure, false, nullptr},
        {"folder with neither page folders nor Capture", dir / "Empty", dir / "a.txt",
         OperationStatus::Failed,
         "Not a capture root: " + dir / "Empty" +
             " holds no page folder and no Capture folder; choose the capture root, the capture "
             "folder followed by /Capture",
         MessageKind::Failure, false, nullptr},
        {"a group", dir / "Capture", dir / "b.txt", OperationStatus::Succeeded,
         "File generated: 1 group of 2 regions in " + dir / "b.txt", MessageKind::Result, true,
         "ORVELT TEXTURE EQUIV\r\n\r\nBeginEquiv\r\nP\\(0--2)(0--2)\r\nQ\\(0--2)(0--2)\r\n"
         "EndEquiv\r\n"},
        {"the capture folder instead of its root", dir.Path(), dir / "c.txt",
         OperationStatus::Succeeded,
         "File generated: 1 group of 2 regions in " + dir / "c.txt" + "; from the capture root " +
             dir / "Capture" + ", as " + dir.Path() + " holds no page folder",
         MessageKind::Result, true,
         "ORVELT TEXTURE EQUIV\r\n\r\nBeginEquiv\r\nP\\(0--2)(0--2)\r\nQ\\(0--2)(0--2)\r\n"
         "EndEquiv\r\n"},
        {"prompt cancelled", dir / "Capture", "", OperationStatus::Cancelled,
         "File generation failed: no output file chosen", MessageKind::Failure, true, nullptr},
        {"output is a folder", dir / "Capture", folder.Path(), OperationStatus::Failed,
         "File generation failed: could not write " + folder.Path() + ": Is a directory",
         MessageKind::Failure, true, nullptr},
    };
    for (const auto& c : cases) {
        CRecordingUi ui(c.output);
        EXPECT_EQ(RunGenerate(c.input, ui), c.status) << c.name;
        // Failures on the input must come before the user is asked for a file name, hence no
        // prompt in those cases.
        EXPECT_EQ(ui.m_prompts,
                  c.prompted ? std::vector<std::string>{"equiv.txt"} : std::vector<std::string>{})
            << c.name;
        EXPECT_EQ(ui.m_messages, std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{c.kind}) << c.name;
        if (c.file != nullptr) {
            // An empty path names no file and folder exists beforehand, so both are left out of
            // this check.
            EXPECT_EQ(ReadBytes(c.output), c.file) << c.name;
        } else if (!c.output.empty() && c.output != folder.Path()) {
            EXPECT_FALSE(test::FileExists(c.output)) << c.name;
        }
    }
}

TEST(GenerateOperationTest, CaptureRootThatCannotBeListedFailsBeforeThePrompt) {
    CTempDir dir;
    // A valid page is present, so the failure can only come from the listing of the root.
    WriteBytes(dir / "Capture/P/(0--2)(0--2).bmp", Bitmap8(2, 2, 0x010203));
    test::CUnlistableFolder unlistable(dir / "Capture");
    CScopedFileSystem scoped(unlistable);
    CRecordingUi ui(dir / "equiv.txt");
    EXPECT_EQ(RunGenerate(dir / "Capture", ui), OperationStatus::Failed);
    EXPECT_EQ(ui.m_messages, std::vector<std::string>{"Capture root cannot be read: " +
                                                      dir / "Capture" + ": Permission denied"});
    EXPECT_TRUE(ui.m_prompts.empty());
    EXPECT_FALSE(test::FileExists(dir / "equiv.txt"));
}

TEST(GenerateOperationTest, CaptureRootWithoutReadPermissionFailsAndWritesNothing) {
#ifndef _WIN32
    // Root is not held back by the permission bits, so as root the listing would not fail.
    test::RunWithoutRoot([] {
        CTempDir dir;
        WriteBytes(dir / "Capture/P/(0--2)(0--2).bmp", Bitmap8(2, 2, 0x010203));
        // Write and execute without read: paths inside can still be reached by name, but the
        // folder cannot be listed.
        std::filesystem::permissions(dir / "Capture", std::filesystem::perms::owner_write |
                                                          std::filesystem::perms::owner_exec);
        CRecordingUi ui(dir / "equiv.txt");
        EXPECT_EQ(RunGenerate(dir / "Capture", ui), OperationStatus::Failed);
        EXPECT_EQ(ui.m_messages, std::vector<std::string>{"Capture root cannot be read: " +
                                                          dir / "Capture" + ": Permission denied"});
        EXPECT_FALSE(test::FileExists(dir / "equiv.txt"));
    });
#else
    GTEST_SKIP() << "takes read permission away; Windows has no POSIX permissions";
#endif
}

TEST(GenerateOperationTest, CancelAtAnyProgressReportLeavesTheEarlierOutputAsItWas) {
    CTempDir dir;
    const CCaptureRoot capture = MakeCaptureRoot(dir);
    const std::string earlier = "an earlier equivalence file\r\n";
    // Two pages, two reports; the check before the prompt counts as a third point.
    for (std::size_t n = 1; n <= 2; ++n) {
        WriteBytes(dir / "equiv.txt", earlier);
        CRecordingUi ui(dir / "equiv.txt");
        // 1 stops after the first page, 2 after the last one, when the scan is complete but the
        // file name has not been asked for.
        ui.m_cancelAfter = n;
        EXPECT_EQ(RunGenerate(capture.root, ui), OperationStatus::Cancelled) << n;
        EXPECT_EQ(ui.m_messages, std::vector<std::string>{"Cancelled"}) << n;
        EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Failure}) << n;
        // Equal to n only if no further page is reported after the cancel.
        EXPECT_EQ(ui.m_reports, n) << n;
        EXPECT_TRUE(ui.m_prompts.empty()) << n;
        EXPECT_EQ(ReadBytes(dir / "equiv.txt"), earlier) << n;
    }
}

}  // namespace
}  // namespace ostrake
