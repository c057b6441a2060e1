/*
 * Exercises the set of page regions on its own, with real files in temporary folders. Load takes
 * known regions oldest first and leaves the disk alone, while Add writes a bitmap at once and puts
 * its rectangle in front as the newest. A walk with First, More and Next runs newest first, and
 * MarkCurrent marks the element the walk stands on, so marking has to happen during a walk and
 * RemoveMarked after it. Removal takes the marked elements out of memory and, if asked, deletes
 * those files that belong to the page itself.
 */
#include "capture/TexSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace ostrake {
namespace {

using test::CTempDir;
using test::FileExists;
using test::ListFilesRecursive;
using test::ReadBytes;
using test::WriteBytes;
using TestSet = CTexSet<CTexElement, CTexElementFactory>;

TestSet MakeSet() {
    return TestSet(std::make_unique<CTexElementFactory>());
}

std::vector<std::string> Texts(const TestSet& set) {
    std::vector<std::string> texts;
    for (const CTexElement* element : set.Elements()) {
        texts.push_back(element->Text());
    }
    return texts;
}

// A writer holding a page of index 7 everywhere.
std::unique_ptr<CBmpWriter> MakeWriter() {
    auto writer = std::make_unique<CBmpWriter>(TEX_FORMAT_P8, 256, 256);
    const std::vector<std::uint32_t> palette(256, 0x123456);
    const std::vector<std::uint8_t> pixels(256 * 256, 7);
    // Both vectors end with this function, so the returned writer is usable only because it does
    // not depend on them afterwards.
    writer->SetPalette(palette.data());
    writer->SetPixels(pixels.data());
    return writer;
}

// Region files of a page folder, created with a content that tells them from bitmaps.
std::vector<CTexEntry> MakeFiles(const CTempDir& dir, const std::vector<CBox>& boxes) {
    // The order of boxes is kept, so the first box becomes the oldest element once the entries are
    // loaded.
    std::vector<CTexEntry> entries;
    for (const CBox& box : boxes) {
        const std::string path = dir / (box.Text() + ".bmp");
        WriteBytes(path, "old");
        entries.push_back({box, path});
    }
    return entries;
}

TEST(TexSetTest, FactoryCopiesTheBoxAndPath) {
    CTexElementFactory factory;
    const auto element = factory.Create(CBox(1, 2, 3, 4), "p");
    EXPECT_EQ(*element, CBox(1, 2, 3, 4));
    EXPECT_EQ(element->GetPath(), "p");
    const auto empty = factory.CreateDefault();
    EXPECT_EQ(*empty, CBox());
    EXPECT_EQ(empty->GetPath(), "");
}

TEST(TexSetTest, WalkVisitsNewestFirst) {
    CTempDir dir;
    TestSet set = MakeSet();
    // The paths name no real files, and Load accepts them as they are.
    set.Load(dir.Path(),
             {{CBox(0, 1, 0, 1), "A"}, {CBox(0, 2, 0, 2), "B"}, {CBox(0, 3, 0, 3), "C"}});
    EXPECT_TRUE(ListFilesRecursive(dir.Path()).empty());  // Load writes nothing
    ASSERT_TRUE(set.Add(CBox(0, 4, 0, 4), *MakeWriter()));

    std::vector<std::string> paths;
    for (set.First(); set.More(); set.Next()) {
        paths.push_back(set.Current()->GetPath());
    }
    // Add builds the path itself from the set's folder and the rectangle's text.
    const std::string d = dir / "(0--4)(0--4).bmp";
    EXPECT_EQ(paths, (std::vector<std::string>{d, "C", "B", "A"}));
    EXPECT_EQ(ListFilesRecursive(dir.Path()), std::vector<std::string>{"(0--4)(0--4).bmp"});
    EXPECT_EQ(set.GetFolder(), dir.Path());
}

TEST(TexSetTest, AddOfAnEqualBoxRewritesTheSameFile) {
    CTempDir dir;
    TestSet set = MakeSet();
    set.Load(dir.Path(), MakeFiles(dir, {CBox(0, 8, 0, 8)}));
    ASSERT_TRUE(set.Add(CBox(0, 8, 0, 8), *MakeWriter()));
    // Add neither merges nor drops duplicates, so both elements stay and share one path. Keeping
    // regions apart is up to the caller.
    EXPECT_EQ(Texts(set), (std::vector<std::string>{"(0--8)(0--8)", "(0--8)(0--8)"}));
    EXPECT_EQ(set.Elements()[0]->GetPath(), set.Elements()[1]->GetPath());
    // "BM" is the signature that opens a bitmap file, so the "old" content has been replaced.
    EXPECT_EQ(ReadBytes(dir / "(0--8)(0--8).bmp").substr(0, 2), "BM");
}

TEST(TexSetTest, FailedAddStillRecordsTheRectangle) {
    CTempDir dir;
    TestSet set = MakeSet();
    // The folder does not exist and Add does not create it, so writing the bitmap fails.
    set.Load(dir / "missing", {});
    EXPECT_FALSE(set.Add(CBox(0, 8, 0, 8), *MakeWriter()));
    EXPECT_EQ(Texts(set), std::vector<std::string>{"(0--8)(0--8)"});
}

TEST(TexSetTest, RemoveMarkedKeepsTheOthersInOrder) {
    // Both runs must leave the same elements in memory; only the files on disk may differ.
    for (const bool deleteFiles : {true, false}) {
        CTempDir dir;
        TestSet set = MakeSet();
        // Newest first the set is 5, 4, 3, 2, 1; the second and fourth are marked.
        set.Load(dir.Path(), MakeFiles(dir, {CBox(0, 1, 0, 1), CBox(0, 2, 0, 2), CBox(0, 3, 0, 3),
                                             CBox(0, 4, 0, 4), CBox(0, 5, 0, 5)}));
        int index = 0;
        for (set.First(); set.More(); set.Next(), ++index) {
            // Counting from the newest, positions 1 and 3 are the boxes (0--4)(0--4) and
            // (0--2)(0--2). Marking does not disturb the walk, which goes on to the end.
            if (index == 1 || index == 3) {
                set.MarkCurrent();
            }
        }
        // The result lists files that could not be deleted, so it is empty as well when no
        // deletion was asked for.
        EXPECT_TRUE(set.RemoveMarked(deleteFiles).empty());
        EXPECT_FALSE(set.More());
        EXPECT_EQ(Texts(set),
                  (std::vector<std::string>{"(0--5)(0--5)", "(0--3)(0--3)", "(0--1)(0--1)"}))
            << deleteFiles;
        EXPECT_EQ(FileExists(dir / "(0--4)(0--4).bmp"), !deleteFiles);
        EXPECT_EQ(FileExists(dir / "(0--2)(0--2).bmp"), !deleteFiles);
        EXPECT_EQ(ListFilesRecursive(dir.Path()).size(), deleteFiles ? 3u : 5u);
    }
}

TEST(TexSetTest, RemoveMarkedDeletesOnlyAnElementsOwnRegionFile) {
    CTempDir dir;
    const std::string page = dir / "PAGE";
    const CBox box(0, 8, 0, 8);
    // A file counts as the element's own if it lies directly in the page folder and its name
    // without the extension is the element's rectangle. The folder must match as a whole: "PAGEX"
    // begins with "PAGE" but is another folder.
    static const struct {
        const char* name;
        std::string file;  // relative to the temporary folder
        bool deleted;
    } cases[] = {
        {"own bitmap", "PAGE/(0--8)(0--8).bmp", true},
        {"own file of another extension", "PAGE/(0--8)(0--8).png", true},
        {"borrowed from another page", "OTHER/(0--8)(0--8).bmp", false},
        {"borrowed from another rectangle of the page", "PAGE/(16--24)(0--8).bmp", false},
        {"link target in the page's subfolder", "PAGE/sub/(0--8)(0--8).bmp", false},
        {"link target of another name", "PAGE/texture.bmp", false},
        {"folder name as prefix only", "PAGEX/(0--8)(0--8).bmp", false},
    };
    for (const auto& c : cases) {
        const std::string path = dir / c.file;
        WriteBytes(path, "old");
        TestSet set = MakeSet();
        set.Load(page, {{box, path}});
        set.First();
        set.MarkCurrent();
        EXPECT_TRUE(set.RemoveMarked(true).empty()) << c.name;
        // The element leaves the set in every case; ownership decides only about the file.
        EXPECT_TRUE(set.Elements().empty()) << c.name;
        EXPECT_EQ(FileExists(path), !c.deleted) << c.name;
        // Clears the file for the next case. Where RemoveMarked has already deleted it, this call
        // finds nothing and does not fail.
        std::filesystem::remove(path);
    }
}

TEST(TexSetTest, RemoveMarkedReportsOwnFilesThatStay) {
    CTempDir dir;
    // A folder of the own file's name cannot be deleted as a file; a file already gone is no
    // failure.
    std::filesystem::create_directory(dir / "(0--8)(0--8).bmp");
    TestSet set = MakeSet();
    // The second entry's file is never created, so its deletion finds nothing to delete and must
    // not be reported.
    set.Load(dir.Path(), {{CBox(0, 8, 0, 8), dir / "(0--8)(0--8).bmp"},
                          {CBox(0, 4, 0, 4), dir / "(0--4)(0--4).bmp"}});
    for (set.First(); set.More(); set.Next()) {
        set.MarkCurrent();
    }
    EXPECT_EQ(set.RemoveMarked(true), std::vector<std::string>{dir / "(0--8)(0--8).bmp"});
    // An element whose file stays is dropped all the same, so the returned path is the only trace
    // of it.
    EXPECT_TRUE(set.Elements().empty());
}

TEST(TexSetTest, DestroyingTheSetLeavesItsFiles) {
    CTempDir dir;
    {
        TestSet set = MakeSet();
        set.Load(dir.Path(), MakeFiles(dir, {CBox(0, 8, 0, 8)}));
        set.Add(CBox(8, 16, 0, 8), *MakeWriter());
    }
    // The loaded file and the added one both outlive the set; files go only through RemoveMarked,
    // not through destruction.
    EXPECT_EQ(ListFilesRecursive(dir.Path()),
              (std::vector<std::string>{"(0--8)(0--8).bmp", "(8--16)(0--8).bmp"}));
}

}  // namespace
}  // namespace ostrake
