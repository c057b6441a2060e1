/*
 * Writes small levels and image packs to a temporary folder, runs coverage, preview or report on
 * them, and compares the outcome with pictures derived from the level's own page. The expected
 * pixels come from a page that coverage read with an empty pack, cropped and enlarged by the
 * helpers here, so both sides of a comparison share the same colours. Boxes leave out their right
 * and bottom ends throughout, and pack files are found by a folder named after the page's key and
 * a file named after the rectangle. The last tests skip the pack and check likeness of indexed
 * images and resampling on hand-made pixels.
 */
#include "coverage/Preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "coverage/Coverage.h"
#include "coverage/CoverageOperation.h"
#include "coverage/PreviewOperation.h"
#include "image/Image.h"
#include "pack/MappingFile.h"
#include "platform/Md5.h"
#include "support/ImageBuilder.h"
#include "support/LevelBuilder.h"
#include "support/PackBuilder.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

using test::CLevelBuilder;
using test::CPackBuilder;
using test::CRecordingUi;
using test::CTempDir;

constexpr int kPage = CCoveragePage::kSize;

// A page of two halves: on the left a smooth texture (slow waves), on the right diagonal stripes
// two pixels wide, whose every pixel matters. Index 0, which the game draws transparent, is never
// used; the palette runs smoothly from dark red to light green.
CLevelBuilder TexturedLevel() {
    CLevelBuilder level;
    level.AddTile();
    std::vector<std::uint8_t>& tile = level.m_tiles[0];
    for (int y = 0; y < kPage; ++y) {
        for (int x = 0; x < kPage; ++x) {
            int index = 0;
            if (x < kPage / 2) {
                // The product of sine and cosine lies within -1 to 1, so the index stays between
                // 28 and 228, clear of 0 and within a byte.
                index = 128 + static_cast<int>(std::lround(100 * std::sin(x / 9.0) *
                                                           std::cos(y / 7.0 + x / 23.0)));
            } else {
                // Each row down swaps the two kinds of run: at x = 128, y = 0 gives 64, even, so
                // index 40, while y = 1 gives 65, odd, so index 201. The y % 32 term makes rows
                // differ, so that content from another height can be told apart.
                index = ((x + 2 * y) / 2) % 2 == 0 ? 40 : 200 + (y % 32);
            }
            tile[static_cast<std::size_t>(y) * kPage + x] = static_cast<std::uint8_t>(index);
        }
    }
    for (int i = 0; i < 256; ++i) {
        // The first component climbs from 0 to 63 while the second falls from 63 to 0. Near
        // indices therefore have near colours, which keeps the waves smooth once drawn; four
        // neighbouring indices share one colour.
        level.m_palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i / 4),
                                                        static_cast<std::uint8_t>(63 - i / 4), 20};
    }
    return level;
}

// The key is a digest of the tile's indices alone. A change to the tile gives another key, so take
// it after the last edit of the pixels; the palette has no part in it.
std::string PageKey(const CLevelBuilder& level, std::size_t tile = 0) {
    const std::vector<std::uint8_t>& pixels = level.m_tiles.at(tile);
    return CMappingFile::KeyFromDigest(ComputeMd5(pixels.data(), pixels.size()));
}

// A texture area whose rectangle is box.
void Use(CLevelBuilder& level, const CBox& box) {
    // The level builder takes the last pixel on each axis, while a box ends one past it: kSquare,
    // 16 to 48, is passed as 16 and 47.
    level.AddObjectTexture(0, box.m_x0, box.m_y0, box.m_x1 - 1, box.m_y1 - 1);
}

// The page's pixels in box as ARGB, opaque.
CPixels Crop(const CCoveragePage& page, const CBox& box) {
    CPixels pixels;
    pixels.width = static_cast<int>(box.Width());
    pixels.height = static_cast<int>(box.Height());
    for (int y = box.m_y0; y < box.m_y1; ++y) {
        for (int x = box.m_x0; x < box.m_x1; ++x) {
            pixels.argb.push_back(
                0xFF000000U | page.palette[page.pixels[static_cast<std::size_t>(y) * kPage + x]]);
        }
    }
    return pixels;
}

// Every pixel repeated factor times along both axes.
CPixels Enlarge(const CPixels& from, int factor) {
    // Relies on the resampling under test, which for whole factors must repeat pixels;
    // ResamplingAveragesAreasAndRepeatsPixels checks that on its own.
    return ResamplePixels(from, from.width * factor, from.height * factor);
}

// A smooth enlargement: each target pixel mixes the four nearest source pixels by distance.
CPixels EnlargeBilinear(const CPixels& from, int factor) {
    CPixels to;
    to.width = from.width * factor;
    to.height = from.height * factor;
    for (int y = 0; y < to.height; ++y) {
        for (int x = 0; x < to.width; ++x) {
            // Maps the centre of the target pixel back to the source. At factor 2, x = 1 gives 1.5
            // / 2 - 0.5 = 0.25, so it takes three quarters of pixel 0 and one quarter of pixel 1.
            // At x = 0 the result is -0.25, which the clamp turns into 0, so edges repeat instead
            // of reading outside.
            const double sx = std::clamp((x + 0.5) / factor - 0.5, 0.0, from.width - 1.0);
            const double sy = std::clamp((y + 0.5) / factor - 0.5, 0.0, from.height - 1.0);
            const int x0 = static_cast<int>(sx);
            const int y0 = static_cast<int>(sy);
            // In the last column x0 is already the last index, so the second neighbour falls back
            // to the same pixel and At stays in range.
            const int x1 = std::min(x0 + 1, from.width - 1);
            const int y1 = std::min(y0 + 1, from.height - 1);
            const double fx = sx - x0;
            const double fy = sy - y0;
            std::uint32_t argb = 0xFF000000U;
            // Mixes blue, green and red one by one. The weights add up to 1, so a rounded channel
            // never exceeds 255 and cannot spill into the next; alpha stays opaque.
            for (int shift = 0; shift < 24; shift += 8) {
                auto c = [&](int px, int py) { return (from.At(px, py) >> shift) & 0xFF; };
                const double v = (1 - fy) * ((1 - fx) * c(x0, y0) + fx * c(x1, y0)) +
                                 fy * ((1 - fx) * c(x0, y1) + fx * c(x1, y1));
                argb |= static_cast<std::uint32_t>(std::lround(v)) << shift;
            }
            to.argb.push_back(argb);
        }
    }
    return to;
}

CPixels Mirrored(const CPixels& from) {
    CPixels to = from;
    for (int y = 0; y < from.height; ++y) {
        for (int x = 0; x < from.width; ++x) {
            // Reads from the source and not from the copy, whose left half is already overwritten
            // when the right half is filled.
            to.argb[static_cast<std::size_t>(y) * from.width + x] = from.At(from.width - 1 - x, y);
        }
    }
    return to;
}

// Content moved one pixel to the right (the first column repeated).
CPixels Shifted(const CPixels& from) {
    CPixels to = from;
    for (int y = 0; y < from.height; ++y) {
        for (int x = 0; x < from.width; ++x) {
            // Columns 0 and 1 both take source column 0, and the last source column is lost, so
            // the size stays the same.
            to.argb[static_cast<std::size_t>(y) * from.width + x] = from.At(std::max(0, x - 1), y);
        }
    }
    return to;
}

// A 24-bit bitmap of the pixels (stored bottom row first).
std::string Bmp(const CPixels& pixels) {
    test::CBmpLayout layout;
    layout.width = pixels.width;
    layout.height = pixels.height;
    // Rows are appended from the bottom up because that is the order the layout is stored in;
    // alpha is masked off, as 24 bits have no room for it.
    for (int row = pixels.height - 1; row >= 0; --row) {
        for (int x = 0; x < pixels.width; ++x) {
            layout.pixels.push_back(pixels.At(x, row) & 0xFFFFFF);
        }
    }
    return test::BuildBmp(layout);
}

std::string FileName(const CBox& box) {
    return box.Text() + ".bmp";
}

// A level with one textured page that uses the given rectangles, written to disk, and that page as
// coverage reads it. Members are initialised in the order declared: key needs level, and levelPath
// needs dir, so keep them in this order.
struct CPreviewFixture {
    CTempDir dir;
    CLevelBuilder level = TexturedLevel();
    std::string key = PageKey(level);
    std::string levelPath = dir / "LEVEL1.PHD";
    CCoveragePage page;  // as an empty pack leaves it

    explicit CPreviewFixture(const std::vector<CBox>& used) {
        for (const CBox& box : used) {
            // The rectangles must be added before the level is written, since coverage reads the
            // file and not the builder.
            Use(level, box);
        }
        level.WriteTo(levelPath, false);
        CPackBuilder empty(dir / "empty");
        CRecordingUi ui;
        CCoverageResult result;
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions return from the function
        // and cannot be used in a constructor. Should the run yield no page, at(0) below throws.
        EXPECT_EQ(ComputeCoverage(empty.Path(), {levelPath}, ui, result),
                  OperationStatus::Succeeded);
        page = result.pages.at(0);
    }

    // Runs coverage of a pack against the fixture's level. The check is not fatal, since a
    // function that returns a value cannot use ASSERT, so callers still get a result after a
    // failure.
    CCoverageResult Run(const std::string& pack) {
        CRecordingUi ui;
        CCoverageResult result;
        EXPECT_EQ(ComputeCoverage(pack, {levelPath}, ui, result), OperationStatus::Succeeded);
        return result;
    }
};

// The pointer leads into page.supplied, so the page must outlive it; null means the pack supplies
// no such rectangle.
const CPackRect* FindPackRect(const CCoveragePage& page, const CBox& box) {
    for (const CPackRect& rect : page.supplied) {
        if (rect.box == box) {
            return &rect;
        }
    }
    return nullptr;
}

// Other kinds of problem are passed over, so tests that use this do not depend on them.
std::vector<std::string> UnlikeFiles(const CCoverageResult& result) {
    std::vector<std::string> files;
    for (const CCoverageProblem& problem : result.problems) {
        if (problem.kind == ProblemKind::Unlike) {
            files.push_back(problem.file);
        }
    }
    return files;
}

// The bounds are x0, x1, y0, y1, so this one is 72 - 8 = 64 wide and 48 - 16 = 32 high. The wave
// boxes stay left of kPage / 2 and the stripe boxes right of it. Four of the five share one size,
// so their images can be swapped without a mismatch in shape.
const CBox kSmooth(8, 72, 16, 48);      // 64x32 of the waves
const CBox kSmooth2(40, 104, 80, 112);  // 64x32 of the waves elsewhere
// The first pixel gives (136 + 2 * 16) / 2 = 84, even, hence index 40. kStripes2 starts with (162
// + 2 * 96) / 2 = 177, odd, hence index 200, so light and dark change places between the two.
const CBox kStripes(136, 200, 16, 48);  // 64x32 of the stripes
// The stripes there run the other way round.
const CBox kStripes2(162, 226, 96, 128);
const CBox kSquare(16, 48, 160, 192);  // 32x32 of the waves

TEST(PreviewTest, ExactEnlargementsGiveThePageEnlarged) {
    CPreviewFixture f({kSmooth, kStripes, kSquare});
    CPackBuilder pack(f.dir / "pack");
    for (const CBox& box : {kSmooth, kStripes, kSquare}) {
        // The pack holds nothing but the page's own pixels at three times the size, so the picture
        // must equal the whole page enlarged, with no seam where the images meet the rest.
        pack.AddFile(f.key + "/" + FileName(box), Bmp(Enlarge(Crop(f.page, box), 3)));
    }
    const CCoverageResult result = f.Run(pack.Path());
    ASSERT_EQ(result.pages.size(), 1U);
    EXPECT_TRUE(UnlikeFiles(result).empty());
    for (const CPackRect& rect : result.pages[0].supplied) {
        EXPECT_NEAR(rect.likeness, 1.0, 1e-9) << rect.box.Text();
    }

    const CPreviewPicture picture = ComposePreview(result.pages[0]);
    EXPECT_EQ(picture.factor, 3);
    ASSERT_EQ(picture.size, 3 * kPage);
    const CPixels whole = Enlarge(Crop(f.page, CBox(0, kPage, 0, kPage)), 3);
    // The picture's colours carry no alpha, so it is masked off the expected side.
    for (std::size_t i = 0; i < picture.rgb.size(); ++i) {
        ASSERT_EQ(picture.rgb[i], whole.argb[i] & 0xFFFFFF) << "pixel " << i;
    }
}

// Separates two things: whether an image is the page's pixels at the rectangle's own size, and
// whether the picture looks the same. An exact 2x enlargement changes nothing to be seen, yet
// ownPixels is false for it.
TEST(PreviewTest, APackThatChangesNoPixelGivesThePageItself) {
    static const struct {
        const char* name;
        std::function<CPixels(const CCoveragePage&)> image;
        bool ownPixels;
        std::size_t differing;  // pixels of the picture unlike the page's, enlarged as it is
    } cases[] = {
        {"the page's pixels at the rectangle's size",
         [](const CCoveragePage& page) { return Crop(page, kStripes); }, true, 0},
        {"one pixel another colour",
         [](const CCoveragePage& page) {
             CPixels image = Crop(page, kStripes);
             // Inverting all 24 colour bits gives a different colour whatever the pixel was, and
             // leaves alpha as it is.
             image.argb[5] ^= 0x00FFFFFFU;
             return image;
         },
         false, 1},
        {"the page's pixels enlarged",
         [](const CCoveragePage& page) { return Enlarge(Crop(page, kStripes), 2); }, false, 0},
    };
    CPreviewFixture f({kStripes});
    for (const auto& c : cases) {
        // One fixture serves all cases, so each case has a pack folder of its own; otherwise files
        // of an earlier case would remain in the pack.
        CPackBuilder pack(f.dir / c.name);
        pack.AddFile(f.key + "/" + FileName(kStripes), Bmp(c.image(f.page)));
        const CCoverageResult result = f.Run(pack.Path());
        ASSERT_EQ(result.pages.at(0).supplied.size(), 1U) << c.name;
        // What the comparison found tells the same without composing.
        EXPECT_EQ(result.pages[0].supplied[0].samePixels, c.ownPixels) << c.name;
        const CPreviewPicture picture = ComposePreview(result.pages[0]);
        EXPECT_EQ(picture.ownPixels, c.ownPixels) << c.name;
        // Brings the page to the picture's own scale, whichever factor was chosen. The expected
        // count of 1 for the inverted pixel also fixes that case at factor 1, since at factor 2 it
        // would cover four pixels.
        const CPixels whole = Enlarge(Crop(f.page, CBox(0, kPage, 0, kPage)), picture.factor);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < picture.rgb.size(); ++i) {
            differing += picture.rgb[i] != (whole.argb[i] & 0xFFFFFF) ? 1 : 0;
        }
        EXPECT_EQ(differing, c.differing) << c.name;

        // The report's picture of the page with the pack shows that composition.
        const std::string report = f.dir / (std::string(c.name) + " report");
        std::filesystem::create_directories(report);
        CRecordingUi ui(report + "/coverage.txt");
        ASSERT_EQ(RunCoverage(pack.Path(), {f.levelPath}, ui), OperationStatus::Succeeded)
            << c.name << ": " << (ui.m_messages.empty() ? "" : ui.m_messages.back());
        const std::unique_ptr<CImage> written =
            ReadImage(report + "/coverage_files/" + f.key + "-pack.png");
        ASSERT_NE(written, nullptr) << c.name;
        ASSERT_EQ(written->GetWidth(), picture.size) << c.name;
        std::size_t unlike = 0;
        for (int y = 0; y < picture.size; ++y) {
            for (int x = 0; x < picture.size; ++x) {
                // The image counts its rows from the bottom and the picture from the top, so row y
                // is read at size - 1 - y.
                const std::uint32_t shown = written->GetPixel(x, picture.size - 1 - y) & 0xFFFFFF;
                unlike += shown != picture.rgb[static_cast<std::size_t>(y) * picture.size + x];
            }
        }
        EXPECT_EQ(unlike, 0U) << c.name;
    }
}

TEST(PreviewTest, ImagesThatDoNotLookLikeWhatTheyReplaceAreFlagged) {
    // Each image has the right proportions at a clean 2x and shows the level's own colours, so
    // only the arrangement of its pixels can give it away.
    static const struct {
        const char* name;
        CBox box;
        std::function<CPixels(const CCoveragePage&)> image;
    } cases[] = {
        {"shifted by a pixel", kStripes,
         [](const CCoveragePage& page) { return Enlarge(Shifted(Crop(page, kStripes)), 2); }},
        {"mirrored", kStripes,
         [](const CCoveragePage& page) { return Enlarge(Mirrored(Crop(page, kStripes)), 2); }},
        {"mirrored waves", kSquare,
         [](const CCoveragePage& page) { return Enlarge(Mirrored(Crop(page, kSquare)), 2); }},
        {"the smooth one's image", kStripes,
         [](const CCoveragePage& page) { return Enlarge(Crop(page, kSmooth), 2); }},
        {"the stripes' image", kSmooth,
         [](const CCoveragePage& page) { return Enlarge(Crop(page, kStripes), 2); }},
        {"waves from elsewhere", kSmooth,
         [](const CCoveragePage& page) { return Enlarge(Crop(page, kSmooth2), 2); }},
        {"stripes from elsewhere", kStripes,
         [](const CCoveragePage& page) { return Enlarge(Crop(page, kStripes2), 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The level uses the case's box alone, so the page has a single image that could be
        // flagged.
        CPreviewFixture f({c.box});
        CPackBuilder pack(f.dir / "pack");
        const std::string file = pack.AddFile(f.key + "/" + FileName(c.box), Bmp(c.image(f.page)));
        const CCoverageResult result = f.Run(pack.Path());
        // Compares the whole list, so the file must be named exactly once and no other with it.
        EXPECT_EQ(UnlikeFiles(result), std::vector<std::string>{file});
        const CPackRect* rect = FindPackRect(result.pages.at(0), c.box);
        ASSERT_NE(rect, nullptr);
        EXPECT_TRUE(rect->unlike);
        EXPECT_LT(rect->likeness, kUnlikeThreshold);
    }
}

// The counterpart of the test above: interpolation alters pixels as well, yet must stay above the
// threshold that wrong content falls below.
TEST(PreviewTest, SmoothUpscalesAreNotFlagged) {
    static const struct {
        const char* name;
        int factor;
        bool smooth;
    } cases[] = {
        {"2x smooth", 2, true},
        {"4x smooth", 4, true},
        {"4x sharp", 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture brings a new folder, so the images of one factor are not left in the pack
        // of the next.
        CPreviewFixture f({kSmooth, kSquare, kStripes});
        CPackBuilder pack(f.dir / "pack");
        for (const CBox& box : {kSmooth, kSquare, kStripes}) {
            const CPixels own = Crop(f.page, box);
            pack.AddFile(f.key + "/" + FileName(box),
                         Bmp(c.smooth ? EnlargeBilinear(own, c.factor) : Enlarge(own, c.factor)));
        }
        const CCoverageResult result = f.Run(pack.Path());
        EXPECT_TRUE(UnlikeFiles(result).empty());
        for (const CPackRect& rect : result.pages.at(0).supplied) {
            // Smoothing blurs the stripes, two pixels wide, more than the waves.
            EXPECT_GT(rect.likeness, rect.box == kStripes ? 0.6 : 0.9) << rect.box.Text();
        }
    }
}

TEST(PreviewTest, PackImagesComeThroughEquivalenceLoansAndOnlyOverSuppliedRectangles) {
    // The page uses kSmooth (a 4x image lent by another page through an equivalence group),
    // kSquare (a 2x image: the tie of factors goes to the larger) and kStripes (partly supplied,
    // so kept as it is).
    CPreviewFixture f({kSmooth, kSquare, kStripes});
    CPackBuilder pack(f.dir / "pack");
    // No page of the level has this key, so an image in its folder can reach the page only through
    // the equivalence group.
    const std::string lender = std::string(32, 'A');
    pack.AddFile(lender + "/" + FileName(kSmooth), Bmp(Enlarge(Crop(f.page, kSmooth), 4)));
    // Entries of an equivalence group join key and rectangle with a backslash, while the files
    // themselves are added with a slash.
    pack.AddEquiv("equiv.txt", {{lender + "\\" + kSmooth.Text(), f.key + "\\" + kSmooth.Text()}});
    pack.AddFile(f.key + "/" + FileName(kSquare), Bmp(Enlarge(Crop(f.page, kSquare), 2)));
    // Covers x from 136 to 168 of a rectangle that reaches to 200, so the right half of kStripes
    // has no image. White occurs nowhere on the page, so drawing it would show up in the count
    // below.
    const CBox half(kStripes.m_x0, kStripes.m_x0 + 32, kStripes.m_y0, kStripes.m_y1);
    CPixels white;
    white.width = 32 * 4;
    white.height = 32 * 4;
    white.argb.assign(static_cast<std::size_t>(white.width) * white.height, 0xFFFFFFFFU);
    pack.AddFile(f.key + "/" + FileName(half), Bmp(white));
    const CCoverageResult result = f.Run(pack.Path());
    const CPreviewPicture picture = ComposePreview(result.pages.at(0));
    EXPECT_EQ(picture.factor, 4);
    // The picture takes the 4x image's factor, so the 2x image has to be enlarged once more to
    // fit; with exact pixels that still gives the page itself.
    const CPixels whole = Enlarge(Crop(f.page, CBox(0, kPage, 0, kPage)), 4);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < picture.rgb.size(); ++i) {
        differing += picture.rgb[i] != (whole.argb[i] & 0xFFFFFF) ? 1 : 0;
    }
    // The loan and the 2x image show the page's pixels again; the white half is not drawn.
    EXPECT_EQ(differing, 0U);
    ASSERT_NE(FindPackRect(result.pages[0], kSmooth), nullptr);
    // The path leads into the lender's folder, which shows that the loan supplied the image and
    // not the page's own key.
    EXPECT_NE(FindPackRect(result.pages[0], kSmooth)->path.find(lender), std::string::npos);
    // The white half looks unlike what it replaces, drawn or not.
    EXPECT_EQ(UnlikeFiles(result).size(), 1U);
}

// Three pages: the textured one; a second of other pixels that borrows the textured page's
// image for kSmooth through an equivalence group; a third the pack supplies nothing for. On the
// first, kSquare's own image cannot be read, so a larger 2x image that contains it is drawn,
// and kStripes is supplied only in half.
struct CMixedPack {
    CTempDir dir;
    CLevelBuilder level = TexturedLevel();
    std::string levelPath = dir / "LEVEL1.PHD";
    CPackBuilder pack{dir / "pack"};

    CMixedPack() {
        for (const CBox& box : {kSmooth, kSquare, kStripes}) {
            Use(level, box);
        }
        level.AddTile(9);
        // Sets one pixel apart from the rest of the second page. This has to come before the level
        // is written and before PageKey(level, 1) is taken below, as both depend on the pixels.
        level.m_tiles[1][0] = 3;
        level.AddObjectTexture(1, kSmooth.m_x0, kSmooth.m_y0, kSmooth.m_x1 - 1, kSmooth.m_y1 - 1);
        level.AddObjectTexture(1, 0, 0, 15, 15);
        level.AddTile(200);
        level.AddObjectTexture(2, 0, 0, 31, 31);
        level.WriteTo(levelPath, false);

        CRecordingUi ui;
        CCoverageResult empty;
        // The empty run yields the page whose pixels the pack's images are cut from, so it must
        // come before any image is added.
        EXPECT_EQ(ComputeCoverage(CPackBuilder(dir / "empty").Path(), {levelPath}, ui, empty),
                  OperationStatus::Succeeded);
        const CCoveragePage& page = empty.pages.at(0);
        const std::string key = PageKey(level);
        pack.AddFile(key + "/" + FileName(kSmooth), Bmp(Enlarge(Crop(page, kSmooth), 4)));
        pack.AddEquiv("equiv.txt",
                      {{key + "\\" + kSmooth.Text(), PageKey(level, 1) + "\\" + kSmooth.Text()}});
        pack.AddFile(key + "/" + FileName(kSquare));
        // Eight pixels wider on each side than kSquare: x from 8 to 56 and y from 152 to 200. It
        // is mirrored so that drawing it leaves a trace; an exact copy could not be told from the
        // page left as it is.
        const CBox around(kSquare.m_x0 - 8, kSquare.m_x1 + 8, kSquare.m_y0 - 8, kSquare.m_y1 + 8);
        pack.AddFile(key + "/" + FileName(around), Bmp(Enlarge(Mirrored(Crop(page, around)), 2)));
        const CBox half(kStripes.m_x0, kStripes.m_x0 + 32, kStripes.m_y0, kStripes.m_y1);
        // Exact pixels this time, so unlike the mirrored image it gives no cause to be flagged.
        pack.AddFile(key + "/" + FileName(half), Bmp(Enlarge(Crop(page, half), 4)));
    }
};

// Keeps what a coverage run hands on: each page's picture from the pixels the run read, and
// its likeness figures at that moment.
class CPictureSink : public CCoveragePageSink {
public:
    bool TakePage(const CCoveragePage& page,
                  const std::vector<std::shared_ptr<const CPackImage>>& images) override {
        // The images run parallel to page.supplied, one entry for each rectangle; the callback
        // below relies on that to look them up by index.
        EXPECT_EQ(images.size(), page.supplied.size());
        m_keys.push_back(page.key);
        m_pictures[page.key] = ComposePreview(page, [&images](std::size_t i) {
                                   // An entry may be null, for an image that could not be read,
                                   // and is passed on as null pixels. The pixels belong to the
                                   // image, which the caller's vector keeps alive during the call.
                                   return images.at(i) ? &images[i]->Pixels() : nullptr;
                               }).rgb;
        for (const CPackRect& packRect : page.supplied) {
            // A page with no supplied rectangle gets no entry here. The test reads the map with
            // operator[], which then gives an empty list, equal to the empty list it expects.
            m_likeness[page.key].push_back(packRect.likeness);
        }
        // Compares before counting down, and the page at hand is already recorded. With m_pages at
        // 1, 1 > 1 is false and the run stops after the first page; with 2 it goes on once.
        return m_pages-- > 1;
    }
    bool WantsLikeness() const override { return m_wantsLikeness; }

    std::vector<std::string> m_keys;  // of the pages taken, in order
    std::map<std::string, std::vector<std::uint32_t>> m_pictures;
    std::map<std::string, std::vector<double>> m_likeness;
    std::size_t m_pages = SIZE_MAX;  // the pages taken before the run is stopped
    bool m_wantsLikeness = true;
};

TEST(PreviewTest, CoverageHandsEveryPageOnWithThePicturesItsImagesMake) {
    CMixedPack mixed;
    CPictureSink sink;
    CRecordingUi ui;
    CCoverageResult result;
    ASSERT_EQ(ComputeCoverage(mixed.pack.Path(), {mixed.levelPath}, ui, result, &sink),
              OperationStatus::Succeeded);
    std::vector<std::string> keys;
    for (const CCoveragePage& page : result.pages) {
        keys.push_back(page.key);
    }
    ASSERT_EQ(keys.size(), 3U);
    // Every page once, in order.
    EXPECT_EQ(sink.m_keys, keys);
    for (const CCoveragePage& page : result.pages) {
        SCOPED_TRACE(page.key);
        // As the images read again from the pack make it.
        EXPECT_EQ(sink.m_pictures[page.key], ComposePreview(page).rgb);
        std::vector<double> likeness;
        for (const CPackRect& packRect : page.supplied) {
            likeness.push_back(packRect.likeness);
        }
        EXPECT_EQ(sink.m_likeness[page.key], likeness);
    }
    // Looked up by key, so the test does not assume that result pages come in the level's order.
    const auto first = std::find_if(
        result.pages.begin(), result.pages.end(),
        [&mixed](const CCoveragePage& page) { return page.key == PageKey(mixed.level); });
    ASSERT_NE(first, result.pages.end());
    const CPreviewPicture picture = ComposePreview(*first);
    EXPECT_EQ(picture.factor, 4);
    // The image around kSquare, mirrored, stands in for kSquare's unreadable one.
    const CPixels whole = Enlarge(Crop(*first, CBox(0, kPage, 0, kPage)), 4);
    std::size_t differing = 0;
    // Page coordinates times the factor of 4 give the picture's: kSquare spans x from 64 to 192
    // and y from 640 to 768. Only this part is compared, and a difference in it shows that the
    // mirrored image was drawn.
    for (int y = kSquare.m_y0 * 4; y < kSquare.m_y1 * 4; ++y) {
        for (int x = kSquare.m_x0 * 4; x < kSquare.m_x1 * 4; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * picture.size + x;
            differing += picture.rgb.at(i) != (whole.argb.at(i) & 0xFFFFFF) ? 1 : 0;
        }
    }
    EXPECT_GT(differing, 0U);

    // The same run stopped by the sink after one page.
    CPictureSink stopping;
    // Stopping from the sink counts as a failed run, though the page already handed over was taken
    // in full.
    stopping.m_pages = 1;
    CCoverageResult stopped;
    EXPECT_EQ(ComputeCoverage(mixed.pack.Path(), {mixed.levelPath}, ui, stopped, &stopping),
              OperationStatus::Failed);
    EXPECT_EQ(stopping.m_pictures.size(), 1U);

    // A sink that wants no likeness gets the same pictures, and no image is compared.
    EXPECT_FALSE(UnlikeFiles(result).empty());
    CPictureSink uncomparing;
    uncomparing.m_wantsLikeness = false;
    CCoverageResult uncompared;
    ASSERT_EQ(ComputeCoverage(mixed.pack.Path(), {mixed.levelPath}, ui, uncompared, &uncomparing),
              OperationStatus::Succeeded);
    EXPECT_EQ(uncomparing.m_keys, keys);
    // Pictures must not depend on likeness: leaving out the comparison may save work but not
    // change what is drawn.
    EXPECT_EQ(uncomparing.m_pictures, sink.m_pictures);
    EXPECT_TRUE(UnlikeFiles(uncompared).empty());
    for (const CCoveragePage& page : uncompared.pages) {
        for (const CPackRect& packRect : page.supplied) {
            // A rectangle that was not compared must say so, and must not pass for one found alike
            // or unlike.
            EXPECT_FALSE(packRect.Compared()) << page.EntryName(packRect.box);
            EXPECT_FALSE(packRect.unlike) << page.EntryName(packRect.box);
        }
    }
}

TEST(PreviewTest, PreviewWritesThePicturesOfEveryPage) {
    CMixedPack mixed;
    // The recording UI is given this folder as its answer, and the preview writes one PNG for each
    // page there, named by the page's key.
    const std::string folder = mixed.dir / "preview";
    CRecordingUi ui(folder);
    ASSERT_EQ(RunPreview(mixed.pack.Path(), {mixed.levelPath}, ui), OperationStatus::Succeeded);
    ASSERT_FALSE(ui.m_messages.empty());
    // The images are not compared: the message counts no unlike ones.
    EXPECT_EQ(ui.m_messages.back(), "Preview written: 3 pages to " + folder);
    CCoverageResult result;
    // A separate coverage run over the same pack gives the pages from which the expected pictures
    // are composed.
    ASSERT_EQ(ComputeCoverage(mixed.pack.Path(), {mixed.levelPath}, ui, result),
              OperationStatus::Succeeded);
    ASSERT_EQ(result.pages.size(), 3U);
    // All three pages are checked, including the one the pack supplies nothing for, which still
    // gets a picture.
    for (const CCoveragePage& page : result.pages) {
        SCOPED_TRACE(page.key);
        const CPreviewPicture expected = ComposePreview(page);
        const std::unique_ptr<CImage> written = ReadImage(folder + "/" + page.key + ".png");
        ASSERT_NE(written, nullptr);
        const CPixels pixels = ReadPixels(*written);
        ASSERT_EQ(pixels.width, expected.size);
        ASSERT_EQ(pixels.height, expected.size);
        std::vector<std::uint32_t> rgb;
        for (const std::uint32_t argb : pixels.argb) {
            // Drops the alpha that reading the PNG adds, since the composed picture holds colours
            // only.
            rgb.push_back(argb & 0xFFFFFF);
        }
        EXPECT_EQ(rgb, expected.rgb);
    }
}

TEST(PreviewTest, ImageOfPaletteIndicesIsMeasuredAsItsPixels) {
    CCoveragePage page;
    page.pixels.resize(std::size_t{kPage} * kPage);
    for (std::size_t i = 0; i < page.pixels.size(); ++i) {
        // The cast keeps the low eight bits, so neighbours in a row lie 7 apart modulo 256 and
        // differ in index.
        page.pixels[i] = static_cast<std::uint8_t>(i * 7 + i / kPage);
    }
    for (std::uint32_t i = 0; i < 256; ++i) {
        // The index itself is the red channel, so all 256 colours are distinct and a changed index
        // is sure to change the colour.
        page.palette[i] = i << 16 | (255 - i) << 8 | (i * 3 & 0xFF);
    }
    std::array<std::uint32_t, 256> same{};
    std::array<std::uint32_t, 256> reversed{};  // the same colours at other indices
    for (std::size_t i = 0; i < 256; ++i) {
        same[i] = page.palette[i] | 0xFF000000U;
        // Colour i moves to index 255 - i, so index 10 becomes 245. The lambda below turns the
        // page's indices the same way, and the two together give back the same colours.
        reversed[255 - i] = same[i];
    }
    // The page's indices in box (through the palette's order), with one pixel changed.
    const auto indices = [&page](const CBox& box, bool reverse, int changed) {
        std::vector<std::uint8_t> out;
        for (int y = box.m_y0; y < box.m_y1; ++y) {
            for (int x = box.m_x0; x < box.m_x1; ++x) {
                // Positions beyond the page have no index to copy and get a fixed 9, so the image
                // keeps the box's full size.
                const bool onPage = x >= 0 && x < kPage && y >= 0 && y < kPage;
                std::uint8_t index =
                    onPage ? page.pixels[static_cast<std::size_t>(y) * kPage + x] : 9;
                index = static_cast<std::uint8_t>(reverse ? 255 - index : index);
                // The size of out is the position of the pixel about to be added, counted row by
                // row within the box. For inside, 16 wide, 17 is the second pixel of the second
                // row. For overEdge, which starts at x = 248, 3 is x = 251 and 12 is x = 260. An
                // index of 255 wraps to 0, still another colour.
                if (static_cast<int>(out.size()) == changed) {
                    index = static_cast<std::uint8_t>(index + 1);
                }
                out.push_back(index);
            }
        }
        return out;
    };
    std::array<std::uint32_t, 256> recoloured = same;
    // Flips the lowest red bit of the colour used at x = 20, y = 10, a pixel within inside. The
    // indices stay equal there, so comparing them without their palettes would miss it.
    recoloured[page.pixels[static_cast<std::size_t>(10) * kPage + 20]] ^= 0x010000;
    const CBox inside(16, 32, 8, 24);
    const CBox overEdge(248, 264, 0, 8);
    static const struct {
        const char* name;
        CBox box;
        bool reverse;
        int changed;  // the index of the pixel changed, -1 for none
        const std::array<std::uint32_t, 256>* palette;
        bool same;
    } cases[] = {
        {"its own indices and palette", inside, false, -1, &same, true},
        {"the same colours at other indices", inside, true, -1, &reversed, true},
        {"one index changed", inside, false, 17, &same, false},
        {"one colour of the palette changed", inside, false, -1, &recoloured, false},
        {"off the page, which does not count", overEdge, false, -1, &same, true},
        {"a changed pixel on the page", overEdge, false, 3, &same, false},
        {"a changed pixel off the page", overEdge, false, 12, &same, true},
    };
    for (const auto& c : cases) {
        const CPackImage image(static_cast<int>(c.box.Width()), static_cast<int>(c.box.Height()),
                               *c.palette, indices(c.box, c.reverse, c.changed));
        const CLikeness told = MeasureLikeness(page, c.box, image);
        // The same image is measured once through its indices and once as plain pixels. Both must
        // agree on sameness and on the exact likeness value, with no tolerance, so a shortcut for
        // indices may not change a result.
        const CLikeness measured = MeasureLikeness(page, c.box, image.Pixels());
        EXPECT_EQ(told.same, c.same) << c.name;
        EXPECT_EQ(measured.same, c.same) << c.name;
        EXPECT_EQ(told.Value(), measured.Value()) << c.name;
    }

    // An 8-bit bitmap is held as its indices, and gives the pixels it would have given whole.
    test::CBmpLayout layout;
    layout.width = 3;
    layout.height = 2;
    layout.bitsPerPixel = 8;
    layout.palette = {0x00112233U, 0x00445566U, 0x00778899U};
    layout.pixels = {2, 1, 0, 0, 0, 1};
    CTempDir dir;
    const std::string path = dir / "indexed.bmp";
    test::WriteBytes(path, test::BuildBmp(layout));
    const std::unique_ptr<CImage> bitmap = ReadImage(path);
    ASSERT_NE(bitmap, nullptr);
    const CPackImage read = CPackImage::Read(*bitmap);
    ASSERT_NE(read.Indices(), nullptr);
    // The layout lists the bottom row first, as 2 1 0 and then 0 0 1, while the indices are held
    // from the top row down, so the two rows change places.
    EXPECT_EQ(*read.Indices(), (std::vector<std::uint8_t>{0, 0, 1, 2, 1, 0}));
    EXPECT_EQ(read.Pixels().argb, ReadPixels(*ReadImage(path)).argb);
}

TEST(PreviewTest, ResamplingAveragesAreasAndRepeatsPixels) {
    CPixels two;
    two.width = 2;
    two.height = 1;
    two.argb = {0xFF000000U, 0xFF0000FFU};
    // The mean of 0 and 255 is 127.5, which rounds up to 128, or 0x80.
    EXPECT_EQ(ResamplePixels(two, 1, 1).argb, std::vector<std::uint32_t>{0xFF000080U});
    EXPECT_EQ(ResamplePixels(two, 4, 1).argb,
              (std::vector<std::uint32_t>{0xFF000000U, 0xFF000000U, 0xFF0000FFU, 0xFF0000FFU}));
    CPixels three;
    three.width = 3;
    three.height = 1;
    three.argb = {0xFF000000U, 0xFF000090U, 0xFF0000F0U};
    // Two targets of 1.5 source pixels each.
    EXPECT_EQ(ResamplePixels(three, 2, 1).argb,
              (std::vector<std::uint32_t>{0xFF000030U, 0xFF0000D0U}));
    // Blocks of 2 x 2: each channel's mean rounded, halves away from zero.
    CPixels block;
    block.width = 4;
    block.height = 2;
    block.argb = {0x00000001U, 0x01000002U, 0xFF000000U, 0xFF000000U,
                  0x00000002U, 0x02000002U, 0xFF010000U, 0xFE000002U};
    // In the left block alpha is (0 + 1 + 0 + 2) / 4 = 0.75, rounded to 1, and blue 7 / 4 = 1.75,
    // rounded to 2. In the right block alpha is 254.75, rounded to 255, red 0.25 drops to 0, and
    // blue 0.5 rises to 1. Alpha is averaged like a colour and does not weight the others.
    EXPECT_EQ(ResamplePixels(block, 2, 1).argb,
              (std::vector<std::uint32_t>{0x01000002U, 0xFF000001U}));
}

}  // namespace
}  // namespace ostrake
