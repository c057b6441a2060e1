/*
 * Checks how far a texture pack supplies the rectangles that levels use, and the reports made from
 * that. ComputeCoverage is tested for the result it fills, RefreshCoverage for bringing a result
 * up to date after an edit, and RunCoverage for its text and HTML files and when it may write
 * them. Tests build levels and packs in a temporary folder; CStatusFixture holds one of both that
 * many share. Page keys are digests of the pixels, so tests that depend on page order work it out
 * at run time. Substitute file systems count opens or change a level between two reads.
 */
#include "coverage/Coverage.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "coverage/CoverageOperation.h"
#include "coverage/CoverageReport.h"
#include "coverage/HtmlChecker.h"
#include "level/CaptureOperation.h"
#include "pack/MappingFile.h"
#include "platform/Md5.h"
#include "support/ForwardingFileSystem.h"
#include "support/ImageBuilder.h"
#include "support/LevelBuilder.h"
#include "support/PackBuilder.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

using test::CBmpLayout;
using test::CLevelBuilder;
using test::CPackBuilder;
using test::CRecordingUi;
using test::CTempDir;
using test::FileExists;
using test::ReadBytes;

// The key depends on the pixels alone: tiles with the same bytes have the same key, in one level
// or in several. The tile has to have been added already, since the index is not checked.
std::string Key(const CLevelBuilder& level, int tile) {
    const std::vector<std::uint8_t>& pixels = level.m_tiles[static_cast<std::size_t>(tile)];
    return CMappingFile::KeyFromDigest(ComputeMd5(pixels.data(), pixels.size()));
}

// A readable 24-bit bitmap of the size.
std::string Bmp(int width, int height) {
    CBmpLayout layout;
    layout.width = width;
    layout.height = height;
    return test::BuildBmp(layout);
}

// An object texture whose rectangle is (x0--x1)(y0--y1) in the half-open notation.
void Use(CLevelBuilder& level, int tile, int x0, int x1, int y0, int y1) {
    // Half-open ends become inclusive corners by taking 1 off: (0, 32, 0, 16) adds a texture from
    // 0, 0 to 31, 15. Mind the order of the arguments, which is x0, x1, y0, y1 here and x0, y0,
    // x1, y1 in the builder.
    level.AddObjectTexture(tile, x0, y0, x1 - 1, y1 - 1);
}

// Returns the path, so that a call can stand directly in the list of levels given to a coverage.
std::string WriteLevel(const CLevelBuilder& level, const CTempDir& dir, const std::string& name) {
    const std::string path = dir / name;
    level.WriteTo(path, false);
    return path;
}

// Compares whole entry names, page key included, so the same box on another page is not taken for
// it. The pointer leads into result and is valid as long as its pages stay unchanged. It is null
// when there is no such rectangle, so callers assert on it first.
const CUsedRect* FindRect(const CCoverageResult& result, const std::string& entryName) {
    for (const CCoveragePage& page : result.pages) {
        for (const CUsedRect& rect : page.rects) {
            if (page.EntryName(rect.box) == entryName) {
                return &rect;
            }
        }
    }
    return nullptr;
}

// Kind and file must match exactly and the detail in part, so the tests do not fix the whole
// wording.
bool HasProblem(const CCoverageResult& result, ProblemKind kind, const std::string& file,
                const std::string& detailPart) {
    return std::any_of(result.problems.begin(), result.problems.end(),
                       [&](const CCoverageProblem& p) {
                           return p.kind == kind && p.file == file &&
                                  p.detail.find(detailPart) != std::string::npos;
                       });
}

// Four pages: A in the pack folder itself, B through a mapping entry, C through link files,
// D through an equivalence group that borrows from A.
struct CStatusFixture {
    CTempDir dir;
    CLevelBuilder level;
    std::string levelPath;
    // The keys of tiles 0 to 3, which are filled with 1 to 4.
    std::string a, b, c, d;

    CStatusFixture() {
        for (const int fill : {1, 2, 3, 4}) {
            level.AddTile(static_cast<std::uint8_t>(fill));
        }
        // The keys are taken once the tiles exist. Textures added afterwards leave the pixels
        // alone, so the keys stay right.
        a = Key(level, 0);
        b = Key(level, 1);
        c = Key(level, 2);
        d = Key(level, 3);
        // The four textures lie apart from each other. Overlapping ones would be merged, and the
        // counts of four rectangles a page would no longer hold.
        for (int tile = 0; tile < 4; ++tile) {
            Use(level, tile, 0, 32, 0, 16);        // exactly supplied
            Use(level, tile, 64, 80, 0, 16);       // inside a larger pack rectangle
            Use(level, tile, 0, 32, 64, 96);       // half covered
            Use(level, tile, 128, 144, 128, 144);  // nothing there
        }
        levelPath = WriteLevel(level, dir, "LEVEL1.PHD");

        CPackBuilder pack(dir / "pack");
        // The three files meet the first three textures: one of the same size, one that surrounds
        // (64--80)(0--16), and one over the left half of (0--32)(64--96). The fourth texture gets
        // no file.
        pack.AddFile(a + "/(0--32)(0--16).bmp", Bmp(32, 16));
        pack.AddFile(a + "/(60--100)(0--20).bmp", Bmp(40, 20));
        pack.AddFile(a + "/(0--16)(64--96).bmp", Bmp(16, 32));

        // The mapping leads from B's key to the folder pageB below mapped, so none of this page's
        // files lies in a folder named after the key.
        pack.AddMapping("pack.map", {"ROOT: mapped\\", b + " pageB"});
        // An image may be larger than its rectangle by one whole factor: 64 x 32 pixels for 32 x
        // 16 is twice the size both ways, and so is 80 x 40 for 40 x 20 below.
        pack.AddFile("mapped/pageB/(0--32)(0--16).bmp", Bmp(64, 32));
        pack.AddFile("mapped/pageB/(60--100)(0--20).png", Bmp(80, 40));
        // Covers the right half where page A has the left one. The supplied area is the same, 16 x
        // 32.
        pack.AddFile("mapped/pageB/(16--32)(64--96).bmp", Bmp(16, 32));

        // The images lie in a folder that is not named after a page, so they reach page C only
        // through the link files below. A link's target is given relative to the pack folder.
        pack.AddFile("shared/img.bmp", Bmp(32, 16));
        pack.AddFile("shared/wide.bmp", Bmp(40, 20));
        pack.AddFile("shared/half.bmp", Bmp(16, 32));
        pack.AddLink(c + "/(0--32)(0--16).bmp", "shared\\img.bmp");
        pack.AddLink(c + "/(60--100)(0--20).bmp", "shared\\wide.bmp");
        pack.AddLink(c + "/(0--16)(64--96).bmp", "shared\\half.bmp");

        // D has no folder of its own. Each group pairs a rectangle of A with the same one of D, so
        // D is supplied by A's files and ends up with A's statuses.
        pack.AddEquiv("equiv.txt", {{a + "\\(0--32)(0--16)", d + "\\(0--32)(0--16)"},
                                    {a + "\\(60--100)(0--20)", d + "\\(60--100)(0--20)"},
                                    {a + "\\(0--16)(64--96)", d + "\\(0--16)(64--96)"}});
    }

    std::string Pack() const { return dir / "pack"; }
};

// The four pages have the same textures and get the same coverage by different means, so one table
// of expectations serves for each of them.
TEST(CoverageTest, EachRectangleGetsItsStatusThroughEveryKindOfPackEntry) {
    CStatusFixture f;
    CRecordingUi ui;
    CCoverageResult result;
    ASSERT_EQ(ComputeCoverage(f.Pack(), {f.levelPath}, ui, result), OperationStatus::Succeeded);

    static const struct {
        const char* rect;
        CoverageStatus status;
        std::int64_t suppliedPixels;
    } cases[] = {
        {"(0--32)(0--16)", CoverageStatus::Supplied, 32 * 16},
        {"(64--80)(0--16)", CoverageStatus::Supplied, 16 * 16},
        {"(0--32)(64--96)", CoverageStatus::Partly, 16 * 32},
        {"(128--144)(128--144)", CoverageStatus::Missing, 0},
    };
    for (const std::string& page : {f.a, f.b, f.c, f.d}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(page + " " + c.rect);
            // An entry name is the page key, a backslash and the box, as in an equivalence file.
            const std::string name = page + "\\" + c.rect;
            const CUsedRect* rect = FindRect(result, name);
            ASSERT_NE(rect, nullptr);
            EXPECT_EQ(rect->status, c.status) << CoverageStatusName(rect->status);
            // The partly supplied half of page B lies on the other side.
            EXPECT_EQ(rect->suppliedPixels, c.suppliedPixels);
        }
    }
    ASSERT_EQ(result.levels.size(), 1U);
    EXPECT_EQ(result.levels[0].name, "LEVEL1");
    EXPECT_EQ(result.levels[0].pages.size(), 4U);
    // Each page has two supplied rectangles, one partly supplied and one missing, times four
    // pages. The percentage counts fully supplied ones: 8 of 16 is 50.
    EXPECT_EQ(result.total.supplied, 8);
    EXPECT_EQ(result.total.partly, 4);
    EXPECT_EQ(result.total.missing, 4);
    EXPECT_EQ(result.total.RectanglePercent(), 50);
    // Per page 512 + 256 + 1024 + 256 = 2048 pixels are used, 8192 in all. The partly supplied
    // rectangle counts with its covered half, so 4 * (512 + 256 + 512) = 5120 pixels are supplied.
    const std::int64_t used = 4 * (32 * 16 + 16 * 16 + 32 * 32 + 16 * 16);
    EXPECT_EQ(result.total.usedPixels, used);
    EXPECT_EQ(result.total.suppliedPixels, 4 * (32 * 16 + 16 * 16 + 16 * 32));
    // A well-sized pack: nothing to complain about but the pack rectangles themselves, all used.
    for (const CCoverageProblem& problem : result.problems) {
        ADD_FAILURE() << ProblemKindName(problem.kind) << ": " << problem.file << ": "
                      << problem.detail;
    }
}

// One pack with a fault of each kind, so the test also shows that a fault does not hide the ones
// after it.
TEST(CoverageTest, EveryProblemOfThePackIsReportedWithItsFile) {
    CTempDir dir;
    CLevelBuilder level;
    level.AddTile(1);
    level.AddTile(2);
    // Four textures that touch but share no pixel, so they stay four rectangles and each can have
    // a fault of its own.
    Use(level, 0, 0, 32, 0, 16);
    Use(level, 0, 32, 64, 0, 16);
    Use(level, 0, 64, 96, 0, 16);
    Use(level, 0, 96, 128, 0, 16);
    // No pack file belongs to this page. Its rectangle is the one that is missing and that must
    // carry no problem text.
    Use(level, 1, 0, 32, 0, 16);
    const std::string levelPath = WriteLevel(level, dir, "LEVEL1.PHD");
    const std::string a = Key(level, 0);

    CPackBuilder pack(dir / "pack");
    const std::string unreadable = pack.AddFile(a + "/(0--32)(0--16).bmp", "BM not an image");
    // The rectangle is 32 x 16. 100 / 32 is not whole while 48 / 16 is 3, so the detail mentions a
    // height factor alone.
    const std::string sized = pack.AddFile(a + "/(32--64)(0--16).bmp", Bmp(100, 48));
    // Both factors are whole but differ: 64 / 32 is 2 and 48 / 16 is 3.
    const std::string unequal = pack.AddFile(a + "/(64--96)(0--16).bmp", Bmp(64, 48));
    const std::string link = pack.AddLink(a + "/(96--128)(0--16).bmp", "gone\\x.bmp");
    // Two files for one rectangle are a repeat, and both files are reported. No level uses the
    // rectangle, which makes it the case of an unused one as well.
    const std::string repeat1 = pack.AddFile(a + "/(200--216)(0--16).bmp", Bmp(16, 16));
    const std::string repeat2 = pack.AddFile(a + "/(200--216)(0--16).png", Bmp(32, 32));
    // The key belongs to no page of the level, and the folder it leads to does not exist. It is
    // reported all the same.
    pack.AddMapping("pack.map", {"ROOT: r\\", "0123456789ABCDEF0123456789ABCDEF nowhere"});

    CRecordingUi ui;
    CCoverageResult result;
    ASSERT_EQ(ComputeCoverage(pack.Path(), {levelPath}, ui, result), OperationStatus::Succeeded);

    static const struct {
        const char* name;
        ProblemKind kind;
        std::string file;
        std::string detail;
    } cases[] = {
        {"unreadable", ProblemKind::UnreadableImage, unreadable, "no reader"},
        {"size with a whole height factor", ProblemKind::ImageSize, sized,
         "100x48 supplies " + a +
             "\\(32--64)(0--16), which is not 32x16 times one whole factor "
             "(height factor 3)"},
        {"size with two unequal factors", ProblemKind::ImageSize, unequal,
         "(width factor 2, height factor 3)"},
        {"link to nothing", ProblemKind::BrokenLink, link, pack / "gone/x.bmp"},
        {"missing mapping folder", ProblemKind::MissingFolder, pack / "r/nowhere",
         "0123456789ABCDEF0123456789ABCDEF"},
        {"repeat, first file", ProblemKind::Repeat, repeat1,
         "(200--216)(0--16) is supplied 2 times"},
        {"repeat, second file", ProblemKind::Repeat, repeat2, "is supplied 2 times"},
        {"unused pack rectangle", ProblemKind::UnusedRectangle, repeat1, "used by none"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(HasProblem(result, c.kind, c.file, c.detail)) << c.name;
    }
    // A link to nothing is not also an unreadable image.
    EXPECT_FALSE(HasProblem(result, ProblemKind::UnreadableImage, pack / "gone/x.bmp", ""));
    EXPECT_TRUE(std::is_sorted(result.problems.begin(), result.problems.end()));

    // The rectangles that a faulty file supplies carry its fault, for the window's outline and
    // tooltip; the picture outlines them in the problem colour.
    static const struct {
        const char* rect;
        std::string problem;  // the start of it; "" for none
    } rects[] = {
        {"(0--32)(0--16)", "Unreadable image: " + unreadable + ": no reader"},
        {"(32--64)(0--16)", "Image size: " + sized + ": 100x48"},
        {"(64--96)(0--16)", "Image size: " + unequal + ": 64x48"},
        {"(96--128)(0--16)", "Link to nothing: " + link + ": its target"},
    };
    for (const auto& r : rects) {
        const CUsedRect* rect = FindRect(result, a + "\\" + r.rect);
        ASSERT_NE(rect, nullptr) << r.rect;
        // rfind with position 0 tests for a prefix. An empty prefix would match whatever text is
        // there, so a rectangle without a problem is checked separately, below the loop.
        EXPECT_EQ(rect->problem.rfind(r.problem, 0), 0U) << r.rect << ": " << rect->problem;
        // The level has two pages in an order that depends on their digests; if the first is not
        // a, the second is.
        const CCoveragePage& page = result.pages[result.pages[0].key == a ? 0 : 1];
        const std::vector<std::uint32_t> picture = CoveragePicture(page, 1);
        // The four rectangles start at y 0, so the index of the top left pixel in the picture is
        // simply its x. That pixel belongs to the outline.
        EXPECT_EQ(picture[static_cast<std::size_t>(rect->box.m_x0)], kCoverageProblemColour)
            << r.rect;
    }
    const CUsedRect* sound = FindRect(result, Key(level, 1) + "\\(0--32)(0--16)");
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->problem.empty()) << sound->problem;
    // One unreadable image, two wrong sizes, one broken link, one missing folder and two files of
    // a repeat make 7. An unused rectangle is listed among the problems but does not count as a
    // fault.
    EXPECT_EQ(result.FaultCount(), 7U);
    const std::string text = CoverageResultText(result);
    // One of the five rectangles is missing and none is partly supplied: the four with faulty
    // files count as supplied, and their trouble shows in the number of problems.
    EXPECT_EQ(text.substr(text.find(';')), "; 0 partly, 1 missing, 7 problems");
}

// Three links whose targets cannot serve as images, for different reasons. The problem has to name
// the link file, the full path of the target and the reason.
TEST(CoverageTest, LinkToWhatCannotBeReadSaysWhy) {
    CTempDir dir;
    CLevelBuilder level;
    level.AddTile(1);
    Use(level, 0, 0, 32, 0, 16);
    Use(level, 0, 32, 64, 0, 16);
    Use(level, 0, 64, 96, 0, 16);
    const std::string levelPath = WriteLevel(level, dir, "LEVEL1.PHD");
    const std::string a = Key(level, 0);
    CPackBuilder pack(dir / "pack");
#ifdef _WIN32
    const char* const special = "NUL";  // the device, in every folder
#else
    const char* const special = "fifo";
    // Opening a FIFO for reading waits until something opens it for writing. Nothing does so here,
    // so the run has to look at the kind of file first or this test would hang.
    ASSERT_EQ(mkfifo((pack / special).c_str(), 0600), 0);
#endif
    std::filesystem::create_directory(pack / "folder");
    const struct {
        const char* rect;
        const char* target;
        const char* why;  // follows the target
    } cases[] = {
        {"(0--32)(0--16)", special, " is not a regular file"},
        {"(32--64)(0--16)", "folder", " is not a regular file"},
        {"(64--96)(0--16)", "gone", " does not exist"},
    };
    for (const auto& c : cases) {
        pack.AddLink(a + "/" + c.rect + ".bmp", c.target);
    }
    CRecordingUi ui;
    CCoverageResult result;
    ASSERT_EQ(ComputeCoverage(pack.Path(), {levelPath}, ui, result), OperationStatus::Succeeded);
    for (const auto& c : cases) {
        EXPECT_TRUE(HasProblem(result, ProblemKind::BrokenLink, pack / (a + "/" + c.rect + ".bmp"),
                               "its target " + pack / c.target + c.why))
            << c.target;
    }
}

// What a coverage found, in the terms a report shows it.
std::string Findings(const CCoverageResult& result) {
    // Turns a result into one text, so that two results can be compared in a single expectation
    // that prints what differs. The order of problems, links and pack rectangles is part of the
    // comparison.
    std::string text = std::to_string(result.total.supplied) + " supplied, " +
                       std::to_string(result.total.partly) + " partly, " +
                       std::to_string(result.total.missing) + " missing\n";
    for (const CCoverageProblem& problem : result.problems) {
        text += std::string(ProblemKindName(problem.kind)) + ": " + problem.file + ": " +
                problem.detail + "\n";
    }
    for (const auto& [link, target] : result.links) {
        text += "link " + link + " -> " + target + "\n";
    }
    for (const CCoveragePage& page : result.pages) {
        for (const CPackRect& packRect : page.supplied) {
            text += page.EntryName(packRect.box) + " from " + packRect.path + "\n";
        }
    }
    return text;
}

// The refreshed result is carried from one edit to the next, so a mistake in one update would
// still show after the following ones. After each edit, a run from nothing over the same files
// gives the expected findings.
TEST(CoverageTest, RefreshAfterEachEditFindsWhatAWholeRunFinds) {
    CTempDir dir;
    CLevelBuilder level;
    level.AddTile(1);
    Use(level, 0, 0, 32, 0, 16);
    Use(level, 0, 32, 64, 0, 16);
    const std::string levelPath = WriteLevel(level, dir, "LEVEL1.PHD");
    const std::string a = Key(level, 0);
    CPackBuilder pack(dir / "pack");
    pack.AddLink(a + "/(0--32)(0--16).bmp", "shared\\one.bmp");
    pack.AddFile("shared/one.bmp", Bmp(32, 16));
    pack.AddFile("shared/two.bmp", Bmp(32, 16));
    pack.AddFile(a + "/(32--64)(0--16).bmp", Bmp(32, 16));
    CRecordingUi ui;
    CCoverageResult refreshed;
    // A refresh works on an earlier result and changes it in place, so a whole run has to come
    // first.
    ASSERT_EQ(ComputeCoverage(pack.Path(), {levelPath}, ui, refreshed), OperationStatus::Succeeded);
    // Each edit, and the folder a watcher reports changed for it.
    const struct {
        const char* name;
        // The edits are lambdas without captures behind a function pointer, so the pack and the
        // page key are handed in as arguments.
        void (*edit)(CPackBuilder& pack, const std::string& a);
        std::string changed;
    } edits[] = {
        {"a link sent elsewhere",
         [](CPackBuilder& p, const std::string& key) {
             p.AddLink(key + "/(0--32)(0--16).bmp", "shared\\two.bmp");
         },
         pack / a},
        {"the link's target removed",
         [](CPackBuilder& p, const std::string&) {
             // The edit before has sent the link to this file, so the order of the table matters.
             // The changed folder is not the page's own: the refresh has to find the page through
             // its link.
             std::filesystem::remove(std::filesystem::u8path(p / "shared/two.bmp"));
         },
         pack / "shared"},
        {"an image made a link",
         [](CPackBuilder& p, const std::string& key) {
             // Until now this name held an image, which becomes a link to a file that is still
             // there.
             p.AddLink(key + "/(32--64)(0--16).bmp", "shared\\one.bmp");
         },
         pack / a},
        {"a mapping sends the page elsewhere",
         [](CPackBuilder& p, const std::string& key) {
             // The page gets a second source, through a mapping file that appears in the pack
             // folder itself. That folder is the one reported as changed.
             p.AddMapping("pack.map", {"ROOT: mapped\\", key + " page"});
             p.AddFile("mapped/page/(0--32)(0--16).bmp", Bmp(32, 16));
         },
         pack.Path()},
    };
    for (const auto& e : edits) {
        e.edit(pack, a);
        // Only the changed folder is passed; the pack and the levels are known from the result.
        ASSERT_EQ(RefreshCoverage(refreshed, {e.changed}, ui), OperationStatus::Succeeded)
            << e.name;
        CCoverageResult whole;
        ASSERT_EQ(ComputeCoverage(pack.Path(), {levelPath}, ui, whole), OperationStatus::Succeeded)
            << e.name;
        EXPECT_EQ(Findings(refreshed), Findings(whole)) << e.name;
    }
}

TEST(CoverageTest, RectangleOfTwoLevelsCountsInBothButOnceInTheTotal) {
    CTempDir dir;
    CLevelBuilder one;
    one.AddTile(5);
    Use(one, 0, 0, 32, 0, 32);
    Use(one, 0, 64, 96, 0, 32);
    CLevelBuilder two;
    // An extra page at tile 0, which puts the shared page on another tile number than in the first
    // level.
    two.AddTile(9);
    two.AddTile(5);  // the same page on another tile
    Use(two, 1, 0, 32, 0, 32);
    Use(two, 0, 0, 8, 0, 8);
    const std::string key = Key(one, 0);
    CPackBuilder pack(dir / "pack");
    pack.AddFile(key + "/(0--32)(0--32).bmp", Bmp(32, 32));

    CRecordingUi ui;
    CCoverageResult result;
    ASSERT_EQ(ComputeCoverage(pack.Path(),
                              {WriteLevel(one, dir, "ONE.PHD"), WriteLevel(two, dir, "TWO.PHD")},
                              ui, result),
              OperationStatus::Succeeded);
    ASSERT_EQ(result.levels.size(), 2U);
    EXPECT_EQ(result.levels[0].counts.Rectangles(), 2);
    EXPECT_EQ(result.levels[0].counts.supplied, 1);
    EXPECT_EQ(result.levels[1].counts.Rectangles(), 2);
    EXPECT_EQ(result.levels[1].counts.supplied, 1);
    // Two rectangles in each level, less the one they share, make 3. The supplied one counts for
    // both levels but once in the total.
    EXPECT_EQ(result.total.Rectangles(), 3);
    EXPECT_EQ(result.total.supplied, 1);
    ASSERT_EQ(result.pages.size(), 2U);
    // Looked up by key, because the order of the pages depends on their digests.
    const auto shared = std::find_if(result.pages.begin(), result.pages.end(),
                                     [&](const CCoveragePage& p) { return p.key == key; });
    ASSERT_NE(shared, result.pages.end());
    EXPECT_EQ(shared->levels, (std::vector<std::string>{"ONE", "TWO"}));
    EXPECT_EQ(CoverageTotalLine(result), "Pack supplies 1 of 3 rectangles (33%) used by 2 levels");
}

// The same level goes two ways, through a capture that writes files and through a coverage that
// lists rectangles. Both must arrive at the same set, or a pack made from a capture would not fit
// the rectangles counted here.
TEST(CoverageTest, UsedRectanglesAreThoseACaptureOfTheLevelAloneLeaves) {
    CTempDir dir;
    CLevelBuilder level;
    level.AddTile(3);
    level.AddTile(4);
    level.AddTile(3);  // the same page twice
    Use(level, 0, 0, 32, 0, 32);
    // Overlaps the texture before it from 16 to 32 both ways, so the two become (0--48)(0--48).
    Use(level, 0, 16, 48, 16, 48);  // grows the first
    Use(level, 0, 4, 8, 4, 8);      // inside: nothing new
    Use(level, 1, 100, 120, 100, 120);
    // On tile 2, whose bytes equal those of tile 0. The rectangle therefore joins the page of the
    // first textures and does not make a page of its own.
    Use(level, 2, 200, 210, 0, 10);
    level.AddSpriteTexture(1, 0, 0, 15, 15);
    const std::string levelPath = WriteLevel(level, dir, "LEVEL1.PHD");

    CRecordingUi captureUi;
    // Puts a file into cap so that the folder exists when the capture starts.
    test::WriteBytes(dir / "cap/keep", "");
    ASSERT_EQ(RunCapture(levelPath, dir / "cap", captureUi), OperationStatus::Succeeded);
    CRecordingUi ui;
    CCoverageResult result;
    ASSERT_EQ(ComputeCoverage(dir / "cap/Capture", {levelPath}, ui, result),
              OperationStatus::Succeeded);

    std::vector<std::string> used;
    for (const CCoveragePage& page : result.pages) {
        for (const CUsedRect& rect : page.rects) {
            used.push_back(page.key + "/" + rect.box.Text() + ".bmp");
        }
    }
    std::vector<std::string> captured;
    for (const std::string& file : test::ListFilesRecursive(dir / "cap/Capture")) {
        // "/(" picks the region bitmaps inside the page folders and passes over Complete.bmp and
        // the keys file.
        if (file.find("/(") != std::string::npos) {
            captured.push_back(file);
        }
    }
    // The names are gathered page by page in the order of the result, so they are sorted to match
    // the list of files.
    std::sort(used.begin(), used.end());
    EXPECT_EQ(used, captured);
    // The pack is the capture itself, so each rectangle has a bitmap of exactly its size.
    EXPECT_EQ(result.total.supplied, result.total.Rectangles());
    EXPECT_EQ(result.total.PixelPercent(), 100);
    EXPECT_TRUE(result.problems.empty());
}

// What reaches past the page is cut off at 256 in the capture and the coverage alike. The sprite
// from 240, 0 to 290, 16 becomes (240--256)(0--17): its right end is cut, and its inclusive bottom
// row 16 gives the half-open end 17.
TEST(CoverageTest, LevelsOwnCaptureSuppliesAllOfItWhateverEdgeItsTexturesReach) {
    // Sprites may reach past the right and bottom edges of their page (extent up to 255).
    static const struct {
        const char* name;
        void (*add)(CLevelBuilder& level);
        const char* firstRect;  // one used rectangle of the first page
    } cases[] = {
        {"sprite past the right edge",
         [](CLevelBuilder& level) { level.AddSpriteTexture(0, 240, 0, 290, 16); },
         "(240--256)(0--17)"},
        {"sprites past the right, the bottom and both",
         [](CLevelBuilder& level) {
             level.AddSpriteTexture(0, 240, 0, 290, 16);
             // x 0 to 10 and y 250 to 300 give (0--11)(250--256), the rectangle this case looks
             // for.
             level.AddSpriteTexture(0, 0, 250, 10, 300);
             // Past both edges at once, with 255 from corner to corner in each direction. What is
             // left is (200--256)(200--256).
             level.AddSpriteTexture(0, 200, 200, 455, 455);
         },
         "(0--11)(250--256)"},
        {"textures along every edge",
         [](CLevelBuilder& level) {
             // Four strips along the edges, with gaps of 8 pixels between neighbours so that they
             // are not merged.
             Use(level, 0, 0, 256, 0, 8);
             Use(level, 0, 0, 8, 16, 256);
             Use(level, 0, 248, 256, 16, 240);
             Use(level, 0, 16, 240, 248, 256);
         },
         "(0--8)(16--256)"},
        {"whole page, then past it on another tile",
         [](CLevelBuilder& level) {
             Use(level, 0, 0, 256, 0, 256);
             // Only the last pixel of the page is left of this sprite, (255--256)(255--256).
             level.AddSpriteTexture(1, 255, 255, 510, 510);
         },
         "(0--256)(0--256)"},
    };
    for (const auto& c : cases) {
        CTempDir dir;
        CLevelBuilder level;
        level.AddTile(3);
        level.AddTile(4);
        c.add(level);
        const std::string levelPath = WriteLevel(level, dir, "LEVEL1.PHD");
        // A folder for the capture to write into, made by way of a file in it.
        test::WriteBytes(dir / "cap/keep", "");
        CRecordingUi captureUi;
        ASSERT_EQ(RunCapture(levelPath, dir / "cap", captureUi), OperationStatus::Succeeded)
            << c.name;

        CRecordingUi ui;
        CCoverageResult result;
        ASSERT_EQ(ComputeCoverage(dir / "cap/Capture", {levelPath}, ui, result),
                  OperationStatus::Succeeded)
            << c.name;
        ASSERT_FALSE(result.pages.empty()) << c.name;
        // The result of the search is used without comparing it with the end. That holds because
        // each case puts something on tile 0, so its page is in the result; a new case has to do
        // the same.
        const CCoveragePage& first =
            *std::find_if(result.pages.begin(), result.pages.end(),
                          [&](const CCoveragePage& page) { return page.key == Key(level, 0); });
        EXPECT_TRUE(std::any_of(first.rects.begin(), first.rects.end(), [&](const CUsedRect& rect) {
            return rect.box.Text() == c.firstRect;
        })) << c.name;
        // The capture must have cut the rectangle in the same way, which its file name shows.
        EXPECT_TRUE(FileExists(dir / ("cap/Capture/" + Key(level, 0) + "/" + c.firstRect + ".bmp")))
            << c.name;
        EXPECT_EQ(result.total.supplied, result.total.Rectangles()) << c.name;
        EXPECT_EQ(result.total.RectanglePercent(), 100) << c.name;
        EXPECT_EQ(result.total.PixelPercent(), 100) << c.name;
        EXPECT_TRUE(result.problems.empty()) << c.name;
    }
}

// The temporary folder exists and serves as an empty pack, so the level is what fails. The failure
// has to be the last message.
TEST(CoverageTest, LevelThatCannotBeReadFailsWithItsMessage) {
    CTempDir dir;
    CRecordingUi ui;
    CCoverageResult result;
    EXPECT_EQ(ComputeCoverage(dir.Path(), {dir / "missing.phd"}, ui, result),
              OperationStatus::Failed);
    ASSERT_FALSE(ui.m_kinds.empty());
    EXPECT_EQ(ui.m_kinds.back(), MessageKind::Failure);
}

// Pack and level are both missing. A single message, about the pack, shows that the run ended
// before it tried the level.
TEST(CoverageTest, MissingPackFolderFailsBeforeAnyLevelIsRead) {
    CTempDir dir;
    CRecordingUi ui;
    CCoverageResult result;
    EXPECT_EQ(ComputeCoverage(dir / "nopack", {dir / "missing.phd"}, ui, result),
              OperationStatus::Failed);
    EXPECT_EQ(ui.m_messages,
              (std::vector<std::string>{"Texture pack folder not found: " + dir / "nopack"}));
}

// The pack has a sound pack.map as well, and one faulty mapping file is still enough to end the
// run.
TEST(CoverageTest, InvalidMappingFileFailsWithItsMessage) {
    CStatusFixture f;
    CPackBuilder(f.Pack()).AddMapping("zz.map", {"ROOT:"});
    CRecordingUi ui;
    CCoverageResult result;
    EXPECT_EQ(ComputeCoverage(f.Pack(), {f.levelPath}, ui, result), OperationStatus::Failed);
    ASSERT_EQ(ui.m_messages.size(), 1U);
    EXPECT_NE(ui.m_messages[0].find("Invalid mapping file"), std::string::npos);
}

// Asks for cancellation from the first time the run looks, so nothing can be finished before it.
class CCancellingUi : public CRecordingUi {
public:
    bool IsCancelled() override { return true; }
};

TEST(CoverageTest, CancelledRunWritesNothing) {
    CStatusFixture f;
    CCancellingUi ui;
    ui.m_outputPath = f.dir / "out/coverage.txt";
    EXPECT_EQ(RunCoverage(f.Pack(), {f.levelPath}, ui), OperationStatus::Cancelled);
    EXPECT_EQ(ui.m_messages, (std::vector<std::string>{"Cancelled"}));
    EXPECT_FALSE(FileExists(f.dir / "out/coverage.txt"));
}

// Cancels as soon as the report has been asked for, while the images are still being read.
class CCancelAfterPromptUi : public CRecordingUi {
public:
    using CRecordingUi::CRecordingUi;
    // The recorded prompt is the switch: the answer turns from false to true when the output file
    // is asked for. The moment of the cancellation is thus fixed by the run's own steps and not by
    // a clock.
    bool IsCancelled() override { return !m_prompts.empty(); }
};

TEST(CoverageTest, RunCancelledWhileReadingImagesKeepsTheEarlierReports) {
    // Two pages of many images each: the report is asked for once the first page's are read,
    // and the run looks at Cancel again while it reads the second page's.
    CTempDir dir;
    CLevelBuilder level;
    level.AddTile(1);
    level.AddTile(2);
    CPackBuilder pack(dir / "pack");
    for (int tile = 0; tile < 2; ++tile) {
        for (int i = 0; i < 100; ++i) {
            // Lays the squares out 16 to a row: i = 17 gives x 16 and y 16, and the last, i = 99,
            // gives x 48 and y 96.
            const int x = i % 16 * 16;
            const int y = i / 16 * 16;
            Use(level, tile, x, x + 16, y, y + 16);
            // Each used square gets an image of its own, so that there is much to read on both
            // pages.
            pack.AddFile(Key(level, tile) + "/" + CBox(x, x + 16, y, y + 16).Text() + ".bmp",
                         Bmp(16, 16));
        }
    }
    const std::string levelPath = WriteLevel(level, dir, "L.PHD");
    // The earlier reports must outlive the cancelled run. Writing them also makes the output
    // folder.
    test::WriteBytes(dir / "out/coverage.txt", "earlier text");
    test::WriteBytes(dir / "out/coverage.html", "earlier html");

    CCancelAfterPromptUi ui(dir / "out/coverage.txt");
    EXPECT_EQ(RunCoverage(dir / "pack", {levelPath}, ui), OperationStatus::Cancelled);
    EXPECT_EQ(ui.m_messages, (std::vector<std::string>{"Cancelled"}));
    // The prompt proves that the run had come as far as asking for its output, and so was not
    // cancelled at the start.
    EXPECT_EQ(ui.m_prompts, (std::vector<std::string>{"coverage.txt"}));
    EXPECT_EQ(ReadBytes(dir / "out/coverage.txt"), "earlier text");
    EXPECT_EQ(ReadBytes(dir / "out/coverage.html"), "earlier html");
    // Nothing begun is left beside them, not even the first page's pictures.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "out")) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"coverage.html", "coverage.txt"}));
}

// An empty path is the answer of someone who chose no file. The run ends as Cancelled like the
// ones above, but without the "Cancelled" message.
TEST(CoverageTest, CancelledPromptWritesNothing) {
    CStatusFixture f;
    CRecordingUi ui("");
    EXPECT_EQ(RunCoverage(f.Pack(), {f.levelPath}, ui), OperationStatus::Cancelled);
    EXPECT_TRUE(ui.m_messages.empty());
    EXPECT_EQ(ui.m_prompts, (std::vector<std::string>{"coverage.txt"}));
}

// Someone who is asked for an output file should not learn afterwards that the input was no good.
// In two cases the first level is sound and the second is not, so checking just the first would
// not do.
TEST(CoverageTest, PackAndEveryLevelAreCheckedBeforeTheOutputIsAsked) {
    CStatusFixture f;
    // The first 200 bytes of a sound level: the file opens but breaks off, so it has to be read,
    // not merely found.
    test::WriteBytes(f.dir / "SHORT.PHD", ReadBytes(f.levelPath).substr(0, 200));
    const struct {
        const char* name;
        std::string pack;
        std::vector<std::string> levels;
        std::string message;
    } cases[] = {
        {"missing pack",
         f.dir / "nopack",
         {f.levelPath},
         "Texture pack folder not found: " + f.dir / "nopack"},
        {"missing second level", f.Pack(), {f.levelPath, f.dir / "GONE.PHD"}, "GONE.PHD"},
        {"truncated second level", f.Pack(), {f.levelPath, f.dir / "SHORT.PHD"}, "SHORT.PHD"},
    };
    for (const auto& c : cases) {
        CRecordingUi ui(f.dir / "coverage.txt");
        EXPECT_EQ(RunCoverage(c.pack, c.levels, ui), OperationStatus::Failed) << c.name;
        // No prompt was recorded, so the failure came before the question.
        EXPECT_TRUE(ui.m_prompts.empty()) << c.name;
        ASSERT_EQ(ui.m_messages.size(), 1U) << c.name;
        // The failure names the file it concerns, at the end.
        EXPECT_EQ(ui.m_messages[0].substr(ui.m_messages[0].size() - c.message.size()), c.message)
            << c.name << ": " << ui.m_messages[0];
        EXPECT_FALSE(FileExists(f.dir / "coverage.txt")) << c.name;
    }
}

// Every way an output could land on an input has a case here: the text report, the HTML report or
// the pictures folder on something of the pack, and the text report on the level.
TEST(CoverageTest, ReportsNeverReplaceAFileOfThePackOrALevel) {
    CStatusFixture f;
    namespace fs = std::filesystem;
    // Other spellings of pack folders, as a pictures folder would be named.
    fs::create_directories(f.dir / "out");
    // For the report out/whole.txt the pictures go to out/whole_files, which is here a link to the
    // pack. The comparison must therefore see through links. The && stops at the first link that
    // cannot be made, and the cases that need one are then left out.
    const bool links = test::MakeLink(f.Pack(), f.dir / "out/whole_files") &&
                       test::MakeLink(f.Pack() + "/" + f.a, f.dir / "out/page_files") &&
                       test::MakeLink(f.Pack() + "/shared", f.dir / "out/linked_files");
    const std::string packFile = "Output file is one of the texture pack's files: ";
    const std::string packFolder = "Output folder is one of the texture pack's folders: ";
    const struct {
        const char* name;
        std::string text;
        std::string html;  // "" : beside the text report
        std::string message;
    } cases[] = {
        {"equivalence file", f.Pack() + "/equiv.txt", "", packFile + f.Pack() + "/equiv.txt"},
        {"mapping file", f.Pack() + "/pack.map", "", packFile + f.Pack() + "/pack.map"},
        {"image of a page folder", f.Pack() + "/" + f.a + "/(0--32)(0--16).bmp", "",
         packFile + f.Pack() + "/" + f.a + "/(0--32)(0--16).bmp"},
        {"mapped image", f.Pack() + "/mapped/pageB/(0--32)(0--16).bmp", "",
         packFile + f.Pack() + "/mapped/pageB/(0--32)(0--16).bmp"},
        {"link file", f.Pack() + "/" + f.c + "/(0--32)(0--16).bmp", "",
         packFile + f.Pack() + "/" + f.c + "/(0--32)(0--16).bmp"},
        {"HTML report over the equivalence file", f.dir / "out/r.txt", f.Pack() + "/equiv.txt",
         packFile + f.Pack() + "/equiv.txt"},
        {"pictures in the pack folder", f.dir / "out/whole.txt", "",
         packFolder + f.dir / "out/whole_files"},
        {"pictures in a page folder", f.dir / "out/page.txt", "",
         packFolder + f.dir / "out/page_files"},
        {"pictures among linked images", f.dir / "out/linked.txt", "",
         packFolder + f.dir / "out/linked_files"},
        {"level file", f.levelPath, "",
         "Output file is the level file " + f.levelPath + "; choose another output file"},
    };
    for (const auto& c : cases) {
        // The cases that depend on links are those whose message starts with the text about
        // folders.
        if (!links && c.message.compare(0, packFolder.size(), packFolder) == 0) {
            continue;  // the other spelling of the pack folder is a link this system cannot make
        }
        // An absent file counts as empty text before and after the run, so the comparison notices
        // changed content. The HTML report beside it is checked for separately.
        const std::string before = FileExists(c.text) ? ReadBytes(c.text) : "";
        CRecordingUi ui(c.text);
        EXPECT_EQ(RunCoverage(f.Pack(), {f.levelPath}, ui, c.html), OperationStatus::Failed)
            << c.name;
        // The message about the level file stands complete in the table; the others share an
        // ending that is added here.
        const std::string message = c.message.find("level file") != std::string::npos
                                        ? c.message
                                        : c.message + "; choose another output file";
        EXPECT_EQ(ui.m_messages, (std::vector<std::string>{message})) << c.name;
        EXPECT_EQ(FileExists(c.text) ? ReadBytes(c.text) : "", before) << c.name;
        EXPECT_FALSE(FileExists(CoverageHtmlPath(c.text))) << c.name;
    }
    // The pictures of a report at equiv.txt would have gone to this folder.
    EXPECT_FALSE(fs::exists(f.Pack() + "/equiv_files"));
    // The same pack, reported beside it, is fine.
    CRecordingUi ui(f.dir / "out/coverage.txt");
    EXPECT_EQ(RunCoverage(f.Pack(), {f.levelPath}, ui), OperationStatus::Succeeded);
}

TEST(CoverageTest, OutputThatOnlyTheLastPagesLinkNamesIsRefusedBeforeAnythingIsWritten) {
    // The link is followed only when the last page is looked up, after the first page's
    // pictures were written: they must not reach the pictures folder, nor the reports their place.
    CTempDir dir;
    CLevelBuilder level;
    level.AddTile(1);
    level.AddTile(2);
    Use(level, 0, 0, 32, 0, 16);
    Use(level, 1, 0, 32, 0, 16);
    const std::string levelPath = WriteLevel(level, dir, "L.PHD");
    // Pages are taken in the order of their keys, which depends on the digests. The test therefore
    // finds out which tile comes first before it gives the link to the last one.
    const bool firstIsZero = Key(level, 0) < Key(level, 1);
    const std::string first = Key(level, firstIsZero ? 0 : 1);
    const std::string last = Key(level, firstIsZero ? 1 : 0);
    CPackBuilder pack(dir / "pack");
    pack.AddFile(first + "/(0--32)(0--16).bmp", Bmp(32, 16));
    pack.AddLink(last + "/(0--32)(0--16).bmp", "..\\out\\target.txt");
    const std::string target = dir / "out/target.txt";
    // A sound image of the right size, so that the clash with the output is the one thing wrong.
    // It also makes the folder out.
    test::WriteBytes(target, Bmp(32, 16));

    CRecordingUi ui(target);
    EXPECT_EQ(RunCoverage(dir / "pack", {levelPath}, ui), OperationStatus::Failed);
    EXPECT_EQ(ui.m_messages, (std::vector<std::string>{"Output file is one of the texture pack's "
                                                       "files: " +
                                                       target + "; choose another output file"}));
    EXPECT_EQ(ReadBytes(target), Bmp(32, 16));
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "out")) {
        names.insert(entry.path().filename().string());
    }
    // The text report's target is alone in the folder: no pictures folder, HTML report or
    // unfinished file was left beside it.
    EXPECT_EQ(names, (std::set<std::string>{"target.txt"}));
}

// The real file system, counting how often each file is opened for reading.
class CCountingFileSystem : public test::CForwardingFileSystem {
public:
    COpened<CReadFile> OpenRead(const std::string& path) override {
        // Counts the attempt, whether or not the file can be opened. The path is counted as it is
        // spelled in the call, so two spellings of one file would have separate counts.
        ++m_opens[path];
        return Real().OpenRead(path);
    }
    std::map<std::string, int> m_opens;
};

// The real file system, except that the level at path is gone (other: "") or reads as the file
// other once it has been opened.
class CChangingLevel : public test::CForwardingFileSystem {
public:
    CChangingLevel(std::string path, std::string other)
        : m_path(std::move(path)), m_other(std::move(other)) {}
    COpened<CReadFile> OpenRead(const std::string& path) override {
        // The counter moves only for the level itself, since || does not evaluate its right side
        // for other paths. The first open gets the real file and later ones the replacement, so
        // the change shows only if the run opens the level again.
        if (path != m_path || m_opens++ == 0) {
            return Real().OpenRead(path);
        }
        if (m_other.empty()) {
            // The result an open gives for a file that does not exist, so the level seems to have
            // been deleted in the meantime.
            return CFileResult{FileFailure::Missing, "No such file or directory"};
        }
        return Real().OpenRead(m_other);
    }

private:
    std::string m_path;
    std::string m_other;
    int m_opens = 0;
};

TEST(CoverageTest, LevelThatChangesWhileTheRunReadsItFails) {
    // A page's pixels are read from its level again at the page's turn.
    CStatusFixture f;
    // As many tiles as the fixture's level but with other fills, so the file is sound while its
    // pages have other pixels and other keys.
    CLevelBuilder other;
    for (const int fill : {5, 6, 7, 8}) {
        other.AddTile(static_cast<std::uint8_t>(fill));
    }
    const std::string otherPath = WriteLevel(other, f.dir, "OTHER.PHD");
    // The empty string makes the level vanish, the other path makes it read as another level. Both
    // have to give the same message.
    for (const std::string& replacement : {std::string(), otherPath}) {
        CChangingLevel changing(f.levelPath, replacement);
        // Puts the substitute in place for the rest of the pass. It is declared after changing and
        // so is destroyed before it, which keeps the substitute alive as long as it is in use.
        CScopedFileSystem scoped(changing);
        CRecordingUi ui;
        CCoverageResult result;
        EXPECT_EQ(ComputeCoverage(f.Pack(), {f.levelPath}, ui, result), OperationStatus::Failed)
            << replacement;
        EXPECT_EQ(
            ui.m_messages,
            (std::vector<std::string>{"Level file changed while it was read: " + f.levelPath}))
            << replacement;
    }
}

// Opening files is what a large pack costs, so the number of opens is fixed here: one for each
// page that a file supplies.
TEST(CoverageTest, EachPackFileIsOpenedOnceForEachPageItSupplies) {
    CStatusFixture f;
    CCountingFileSystem counting;
    CCoverageResult result;
    {
        // The inner block ends the substitution before the counts are looked at.
        CScopedFileSystem scoped(counting);
        CRecordingUi ui;
        ASSERT_EQ(ComputeCoverage(f.Pack(), {f.levelPath}, ui, result), OperationStatus::Succeeded);
    }
    // Without this check, an empty list would let the loop below pass with nothing compared.
    ASSERT_FALSE(result.packFiles.empty());
    // Page D borrows A's images: they are read for both pages.
    const std::set<std::string> lent = {f.Pack() + "/" + f.a + "/(0--32)(0--16).bmp",
                                        f.Pack() + "/" + f.a + "/(60--100)(0--20).bmp",
                                        f.Pack() + "/" + f.a + "/(0--16)(64--96).bmp"};
    // Going through a set drops names that the list may hold more than once.
    for (const std::string& file :
         std::set<std::string>(result.packFiles.begin(), result.packFiles.end())) {
        // The three files of page A count 2, once for A and once for D; the others count 1. A
        // listed file that was not opened reads as 0 here and fails.
        EXPECT_EQ(counting.m_opens[file], lent.count(file) != 0 ? 2 : 1) << file;
    }
}

// The number after label in text, e.g. "3 supplied" for label " supplied".
std::int64_t NumberBefore(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    if (at == std::string::npos) {
        // No count is negative, so a label that is not found fails the comparison with the
        // expected number.
        return -1;
    }
    std::size_t start = at;
    // Walks back over the digits before the label. isdigit needs a value in the range of unsigned
    // char, hence the cast.
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) {
        --start;
    }
    // The label has to follow directly on a digit: for an empty text stoll throws.
    return std::stoll(text.substr(start, at - start));
}

TEST(CoverageTest, ReportsAreWrittenRepeatablyAndAgree) {
    CStatusFixture f;
    CRecordingUi ui(f.dir / "out/coverage.txt");
    // Makes the output folder, which the run does not do itself.
    test::WriteBytes(f.dir / "out/keep", "");
    ASSERT_EQ(RunCoverage(f.Pack(), {f.levelPath}, ui), OperationStatus::Succeeded);
    EXPECT_EQ(ui.m_messages.back(),
              "Pack supplies 8 of 16 rectangles (50%) used by 1 level; 4 partly, 4 missing, "
              "0 problems");
    const std::string text = ReadBytes(f.dir / "out/coverage.txt");
    // The second run replaces the first one's report. Equal bytes mean that nothing in the text
    // depends on the time or the run.
    ASSERT_EQ(RunCoverage(f.Pack(), {f.levelPath}, ui), OperationStatus::Succeeded);
    EXPECT_EQ(ReadBytes(f.dir / "out/coverage.txt"), text);

    // CR LF throughout, the entry names of what is left to do, the total last.
    EXPECT_EQ(text.find("\n"), text.find("\r\n") + 1);
    // As many CR as LF, together with the check of the first line's end, speaks for CR LF on every
    // line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
              std::count(text.begin(), text.end(), '\r'));
    EXPECT_NE(text.find("    missing " + f.a + "\\(128--144)(128--144)\r\n"), std::string::npos);
    EXPECT_NE(text.find("    partly " + f.d + "\\(0--32)(64--96)\r\n"), std::string::npos);
    // The report names what is left to do, so rectangles that are fully supplied are not listed
    // one by one.
    EXPECT_EQ(text.find("supplied " + f.a), std::string::npos);
    const std::string totalLine = "\r\nPack supplies 8 of 16 rectangles (50%) used by 1 level\r\n";
    // Takes as many characters from the end as the line has, so nothing may follow the total.
    EXPECT_EQ(text.substr(text.size() - totalLine.size()), totalLine);

    const std::string html = ReadBytes(f.dir / "out/coverage.html");
    const test::CHtmlCheck check = test::CheckHtml(html);
    ASSERT_TRUE(check.wellFormed) << check.error;
    const std::vector<test::CHtmlElement> images = check.Named("img");
    // Each page twice: its own pixels and with the pack.
    EXPECT_EQ(images.size(), 8U);
    for (const test::CHtmlElement& image : images) {
        // The address is relative to the report, so it is looked up below the folder out.
        const std::string src = image.attributes.at("src");
        EXPECT_EQ(src.rfind("coverage_files/", 0), 0U) << src;
        // In a PNG file the letters PNG are bytes 1 to 3 of the signature, after one byte that is
        // not a letter.
        EXPECT_EQ(ReadBytes(f.dir / ("out/" + src)).substr(1, 3), "PNG") << src;
    }
    // The counts of each level row and of the total row are those of the text report.
    std::size_t levelRows = 0;
    for (const test::CHtmlElement& row : check.Named("tr")) {
        const auto level = row.attributes.find("data-level");
        const auto rowClass = row.attributes.find("class");
        const bool isTotal = rowClass != row.attributes.end() && rowClass->second == "total";
        // Table rows that belong to neither a level nor the total, such as headings, are passed
        // over.
        if (level == row.attributes.end() && !isTotal) {
            continue;
        }
        const std::int64_t supplied = std::stoll(row.attributes.at("data-supplied"));
        const std::int64_t partly = std::stoll(row.attributes.at("data-partly"));
        const std::int64_t missing = std::stoll(row.attributes.at("data-missing"));
        if (isTotal) {
            // In the total line, the number before this label is that of the supplied rectangles.
            EXPECT_EQ(NumberBefore(text, " of 16 rectangles"), supplied);
            EXPECT_EQ(supplied + partly + missing, 16);
            continue;
        }
        ++levelRows;
        // The blank after the name keeps LEVEL1 from matching a level called LEVEL10.
        const std::size_t start = text.find("Level " + level->second + " ");
        ASSERT_NE(start, std::string::npos) << level->second;
        // Cut at the end of the line, so that the numbers cannot come from another level's
        // summary.
        const std::string summary = text.substr(start, text.find("\r\n", start) - start);
        EXPECT_EQ(NumberBefore(summary, " supplied,"), supplied) << summary;
        EXPECT_EQ(NumberBefore(summary, " partly"), partly) << summary;
        EXPECT_EQ(NumberBefore(summary, " missing"), missing) << summary;
    }
    EXPECT_EQ(levelRows, 1U);
    // Every used rectangle is outlined over both its pictures, in the class of its status.
    std::map<std::string, int> outlines;
    for (const test::CHtmlElement& span : check.Named("span")) {
        const auto rectClass = span.attributes.find("class");
        if (rectClass != span.attributes.end() && rectClass->second.rfind("r ", 0) == 0) {
            // The status follows "r " in the class: "r supplied" counts under "supplied". An
            // outline with a fault has a further word in its class and would count under a name of
            // its own.
            ++outlines[rectClass->second.substr(2)];
        }
    }
    // The 8, 4 and 4 rectangles of the pack, each outlined twice.
    EXPECT_EQ(outlines,
              (std::map<std::string, int>{{"supplied", 16}, {"partly", 8}, {"missing", 8}}));
}

TEST(CoverageTest, RunThatKeepsNoPageWritesTheReportsOfOneThatKeepsThem) {
    // An image of the first page that the second borrows at a size it does not fit: the fault
    // found on the second page marks the first page's rectangle too, after the run has let the
    // first page go.
    CTempDir dir;
    CLevelBuilder level;
    level.AddTile(1);
    level.AddTile(2);
    // The page with the lower key is handled first. The test needs to know which tile that is,
    // since the fault has to come from the later page.
    const bool tile0First = Key(level, 0) < Key(level, 1);
    const int first = tile0First ? 0 : 1;
    // Swaps 0 and 1.
    const int second = 1 - first;
    Use(level, first, 0, 32, 0, 16);
    Use(level, first, 64, 80, 0, 16);
    Use(level, second, 0, 16, 0, 16);
    Use(level, second, 128, 144, 128, 144);
    const std::string levelPath = WriteLevel(level, dir, "LEVEL1.PHD");
    const std::string a = Key(level, first);
    const std::string b = Key(level, second);
    CPackBuilder pack(dir / "pack");
    const std::string borrowed = pack.AddFile(a + "/(0--32)(0--16).bmp", Bmp(32, 16));
    // Lends the first page's image of 32 x 16 to a rectangle of 16 x 16 on the second page. The
    // factors are 2 and 1, so it does not fit there, while it fits its own rectangle exactly.
    pack.AddEquiv("equiv.txt", {{a + "\\(0--32)(0--16)", b + "\\(0--16)(0--16)"}});
    std::filesystem::create_directories(std::string(dir / "kept"));
    std::filesystem::create_directories(std::string(dir / "dropped"));

    CRecordingUi kept(dir / "kept/coverage.txt");
    CCoverageResult result;
    // Asking for the result makes the run keep its pages. The run below gets no place for a result
    // and lets each page go when it is done with it.
    ASSERT_EQ(RunCoverage(pack.Path(), {levelPath}, kept, "", &result), OperationStatus::Succeeded);
    CRecordingUi dropped(dir / "dropped/coverage.txt");
    ASSERT_EQ(RunCoverage(pack.Path(), {levelPath}, dropped), OperationStatus::Succeeded);

    EXPECT_EQ(result.pages.size(), 2U);
    const CUsedRect* marked = FindRect(result, a + "\\(0--32)(0--16)");
    ASSERT_NE(marked, nullptr);
    // The fault stands on the first page's rectangle but names the second page, b, where the size
    // is wrong.
    EXPECT_EQ(marked->problem.rfind("Image size: " + borrowed + ": 32x16 supplies " + b, 0), 0U)
        << marked->problem;
    EXPECT_EQ(kept.m_messages.back(), dropped.m_messages.back());
    for (const char* report : {"coverage.txt", "coverage.html"}) {
        // The reports can be equal byte for byte because both runs use the same file name, so the
        // links to the pictures, which are relative, read the same.
        EXPECT_EQ(ReadBytes(dir / ("dropped/" + std::string(report))),
                  ReadBytes(dir / ("kept/" + std::string(report))))
            << report;
    }
    const std::string html = ReadBytes(dir / "dropped/coverage.html");
    // The mark must have reached the first page's outline in the report although that page was no
    // longer held when the fault was found.
    EXPECT_NE(html.find("class=\"r supplied problem\""), std::string::npos);
    // Nothing but the pictures is left beside the reports.
    std::set<std::string> pictures;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(dir / "dropped/coverage_files"))) {
        pictures.insert(entry.path().filename().string());
    }
    // Two pictures for each page, its own pixels and the page with the pack, and no file that the
    // run needed only for a while.
    EXPECT_EQ(pictures,
              (std::set<std::string>{a + ".png", a + "-pack.png", b + ".png", b + "-pack.png"}));
}

TEST(CoverageTest, HtmlReportGoesWhereItIsAsked) {
    CStatusFixture f;
    CRecordingUi ui(f.dir / "coverage.txt");
    // The text report could be written, but the folder web does not exist, and an HTML report that
    // cannot be written fails the whole run.
    EXPECT_EQ(RunCoverage(f.Pack(), {f.levelPath}, ui, f.dir / "web/report.htm"),
              OperationStatus::Failed);
    EXPECT_FALSE(FileExists(f.dir / "web/report.htm"));  // its folder does not exist
    EXPECT_EQ(ui.m_kinds.back(), MessageKind::Failure);

    test::WriteBytes(f.dir / "web/keep", "");
    ASSERT_EQ(RunCoverage(f.Pack(), {f.levelPath}, ui, f.dir / "web/report.htm"),
              OperationStatus::Succeeded);
    EXPECT_TRUE(FileExists(f.dir / "web/report.htm"));
    // The pictures follow the HTML report and not the text report: report.htm gets report_files
    // beside it.
    EXPECT_TRUE(FileExists(f.dir / ("web/report_files/" + f.a + ".png")));
}

// The file path a relative URL of the report leads to, its %XX escapes decoded.
std::string DecodeUrl(const std::string& url) {
    std::string out;
    for (std::size_t i = 0; i < url.size(); ++i) {
        // An escape needs two characters after the percent sign; a sign too near the end is copied
        // as it is. For example, %23 becomes #.
        if (url[i] == '%' && i + 2 < url.size()) {
            out += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
            // Passes over the two digits; the loop itself then moves on to the next character.
            i += 2;
        } else {
            out += url[i];
        }
    }
    return out;
}

TEST(CoverageTest, PicturesAreLinkedByUrlWhateverTheReportsName) {
    // These characters mean something in a URL: # starts a fragment, ? a query and % an escape.
    // The last name adds a letter of two bytes in UTF-8, blanks and a plus sign.
    static const char* const names[] = {"r#1", "50% done", "a?b&c", "caf\xc3\xa9 + more"};
    for (const char* name : names) {
#ifdef _WIN32
        if (std::string(name).find('?') != std::string::npos) {
            continue;  // not a name a Windows file can have
        }
#endif
        CStatusFixture f;
        CRecordingUi ui(f.dir / (std::string(name) + ".txt"));
        ASSERT_EQ(RunCoverage(f.Pack(), {f.levelPath}, ui), OperationStatus::Succeeded) << name;
        const test::CHtmlCheck check =
            test::CheckHtml(ReadBytes(f.dir / (std::string(name) + ".html")));
        ASSERT_TRUE(check.wellFormed) << name << ": " << check.error;
        for (const test::CHtmlElement& image : check.Named("img")) {
            const std::string src = image.attributes.at("src");
            // The percent sign is not in this list because the escapes need it. Whether one in the
            // name was escaped shows below, when the decoded address has to lead to the file.
            EXPECT_EQ(src.find_first_of("#?& "), std::string::npos) << name << ": " << src;
            EXPECT_EQ(ReadBytes(f.dir / DecodeUrl(src)).substr(1, 3), "PNG") << name << ": " << src;
        }
    }
}

// Only an extension of the file name is replaced: the dot in the folder x.d is left alone, and the
// dot that .hidden starts with does not begin an extension.
TEST(CoverageTest, ReportPathsFollowTheTextReportsName) {
    EXPECT_EQ(CoverageHtmlPath("/x/coverage.txt"), "/x/coverage.html");
    EXPECT_EQ(CoverageHtmlPath("/x.d/report"), "/x.d/report.html");
    EXPECT_EQ(CoverageFilesFolder("/x/coverage.html"), "/x/coverage_files");
    EXPECT_EQ(CoverageFilesFolder("/x/.hidden"), "/x/.hidden_files");
}

}  // namespace
}  // namespace ostrake
