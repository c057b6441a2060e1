/*
 * Runs RunList on small packs in temporary folders and checks the text file it writes, the message
 * it ends with and how often it reads pack files. The first test compares whole logs: a header
 * naming the folder as typed, a blank line, the sorted texture lines, a blank line and "End". The
 * second installs a counting file system for the run to show that a file lent through a group is
 * opened once, whichever page comes first. The third fixes the full wording of the result message,
 * page count included.
 */
#include "pack/ListOperation.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/FileSystem.h"
#include "support/ForwardingFileSystem.h"
#include "support/PackBuilder.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

using test::CPackBuilder;

const std::string kA(32, 'A');
const std::string kB(32, 'B');

// The pack, and a folder outside it for absolute mapping values.
using PackSetup = void (*)(CPackBuilder& pack, CPackBuilder& outside);

TEST(ListOperationTest, LogListsEveryTextureOnceInTextOrder) {
    static const struct {
        const char* name;
        // A plain function pointer, so the setup lambdas cannot capture; they reach kA and kB as
        // namespace-scope constants.
        PackSetup setup;
        // Shows up in the header line, while "<P>" in the expected lines stands for the folder
        // without it.
        const char* typedSuffix;         // appended to the pack folder as typed
        // What follows the header: "", the texture lines, "" and "End". The expected texture count
        // is worked out from this layout, so a new case has to keep the three fixed lines.
        std::vector<std::string> lines;  // "<O>" is the outside folder
    } cases[] = {
        {"a pack of an empty page folder lists nothing",
         [](CPackBuilder& p, CPackBuilder&) { p.AddFolder(kA); },
         "",
         {"", "", "End"}},
        {"an image of the key folder is listed with its relative path",
         [](CPackBuilder& p, CPackBuilder&) { p.AddFile(kA + "/(0--8)(0--8).bmp"); },
         "",
         {"", kA + "(0--8)(0--8) \"" + kA + "/(0--8)(0--8).bmp\"", "", "End"}},
        {"links of two pages to one image give two lines with the target",
         [](CPackBuilder& p, CPackBuilder&) {
             // The blank before the target is trimmed and the backslash becomes a slash, so both
             // links name img/x.bmp; the lines still differ by page.
             p.AddLink(kA + "/(0--8)(0--8).bmp", " img\\x.bmp");
             p.AddLink(kB + "/(8--16)(0--8).bmp", "img\\x.bmp");
         },
         "",
         {"", kA + "(0--8)(0--8) \"img/x.bmp\"", kB + "(8--16)(0--8) \"img/x.bmp\"", "", "End"}},
        {"a borrowed rectangle is listed under its own page with the member's file",
         [](CPackBuilder& p, CPackBuilder&) {
             p.AddEquiv("equiv.txt", {{kA + "\\(0--8)(0--8)", kB + "\\(8--16)(8--16)"}});
             p.AddFile(kB + "/(8--16)(8--16).bmp");
         },
         "",
         {"", kA + "(0--8)(0--8) \"" + kB + "/(8--16)(8--16).bmp\"",
          kB + "(8--16)(8--16) \"" + kB + "/(8--16)(8--16).bmp\"", "", "End"}},
        {"rectangles sort as text",
         [](CPackBuilder& p, CPackBuilder&) {
             // Text order puts 128 before 64 because '1' sorts below '6', unlike the numeric order
             // of the repeat log.
             p.AddFile(kA + "/(64--72)(0--8).bmp");
             p.AddFile(kA + "/(128--136)(0--8).bmp");
         },
         "",
         {"", kA + "(128--136)(0--8) \"" + kA + "/(128--136)(0--8).bmp\"",
          kA + "(64--72)(0--8) \"" + kA + "/(64--72)(0--8).bmp\"", "", "End"}},
        {"a page key that is another followed by a character below \"(\" sorts as a whole line",
         [](CPackBuilder& p, CPackBuilder&) {
             // '!' sorts below '(', so the line "K!(" comes before "K(" although the key "K" comes
             // before "K!". Writing page by page in key order would fail here; the finished lines
             // have to be sorted.
             p.AddEquiv("equiv.txt",
                        {{kB + "\\(0--8)(0--8)", "K\\(0--8)(0--8)", "K!\\(0--8)(0--8)"}});
             p.AddFile(kB + "/(0--8)(0--8).bmp");
         },
         "",
         {"", kB + "(0--8)(0--8) \"" + kB + "/(0--8)(0--8).bmp\"",
          "K!(0--8)(0--8) \"" + kB + "/(0--8)(0--8).bmp\"",
          "K(0--8)(0--8) \"" + kB + "/(0--8)(0--8).bmp\"", "", "End"}},
        {"identical lines appear once",
         [](CPackBuilder& p, CPackBuilder&) {
             // Two files supply the rectangle, but both resolve to the same target, so the two
             // lines are equal and collapse into one.
             p.AddLink(kA + "/(0--8)(0--8).bmp", "img\\x.bmp");
             p.AddLink(kA + "/(0--8)(0--8).png", "img\\x.bmp");
         },
         "",
         {"", kA + "(0--8)(0--8) \"img/x.bmp\"", "", "End"}},
        {"a file outside the pack is listed with its full path",
         [](CPackBuilder& p, CPackBuilder& outside) {
             p.AddMapping("map.txt", {"ROOT: " + outside.Path() + "/", kA + " pageA"});
             outside.AddFile("pageA/(0--8)(0--8).bmp");
         },
         "",
         {"", kA + "(0--8)(0--8) \"<O>/pageA/(0--8)(0--8).bmp\"", "", "End"}},
        {"a link target with a leading separator is the file inside the pack that is opened",
         [](CPackBuilder& p, CPackBuilder&) {
             // Unlike in a ROOT: value, a leading separator in a link target does not make it
             // absolute; the target is still taken below the pack folder.
             p.AddLink(kA + "/(0--8)(0--8).bmp", "\\etc\\shadow");
         },
         "",
         {"", kA + "(0--8)(0--8) \"etc/shadow\"", "", "End"}},
        {"a link leading out of the pack is listed with its full path as opened",
         [](CPackBuilder& p, CPackBuilder&) {
             // The ".." is kept as written. The path begins with the pack folder yet leaves it, so
             // it is printed in full and not cut to "../outside/x.bmp".
             p.AddLink(kA + "/(0--8)(0--8).bmp", "..\\outside\\x.bmp");
         },
         "",
         {"", kA + "(0--8)(0--8) \"<P>/../outside/x.bmp\"", "", "End"}},
        {"a folder typed with a trailing separator still gives relative paths",
         [](CPackBuilder& p, CPackBuilder&) { p.AddFile(kA + "/(0--8)(0--8).bmp"); },
         "/",
         {"", kA + "(0--8)(0--8) \"" + kA + "/(0--8)(0--8).bmp\"", "", "End"}},
    };
    for (const auto& c : cases) {
        test::CTempDir dir;
        CPackBuilder pack(dir / "pack");
        CPackBuilder outside(dir / "outside");
        c.setup(pack, outside);
        const std::string typed = pack.Path() + c.typedSuffix;
        test::CRecordingUi ui(dir / "texture.log");
        EXPECT_EQ(RunList(typed, ui), OperationStatus::Succeeded) << c.name;
        std::string expected = "Textures defined in " + typed + "\r\n";
        for (const std::string& line : c.lines) {
            expected += test::ReplaceAll(test::ReplaceAll(line, "<O>", outside.Path()), "<P>",
                                         pack.Path()) +
                        "\r\n";
        }
        EXPECT_EQ(test::ReadBytes(dir / "texture.log"), expected) << c.name;
        EXPECT_EQ(ui.m_prompts, std::vector<std::string>{"texture.log"}) << c.name;
        // The empty pack has 3 lines, giving 0 textures. A case with fewer than three would wrap
        // this unsigned value round.
        const std::size_t textures = c.lines.size() - 3;  // all but "", "" and "End"
        EXPECT_EQ(ui.m_messages.size(), 1u) << c.name;
        // rfind with position 0 can match only at the start, so a result of 0 means the message
        // begins with this text. The page count and path after it are left to the last test.
        EXPECT_EQ(ui.m_messages.at(0).rfind("List file written: " + std::to_string(textures) +
                                                (textures == 1 ? " texture of " : " textures of "),
                                            0),
                  0u)
            << c.name << ": " << ui.m_messages.at(0);
        EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Result}) << c.name;
        EXPECT_EQ(ui.m_written, std::vector<std::string>{dir / "texture.log"}) << c.name;
    }
}

// Counts the reads of each file. Folders are opened by the default, which opens their files by
// path, so every read is counted.
class CReadCountingFileSystem : public test::CForwardingFileSystem {
public:
    COpened<CReadFile> OpenRead(const std::string& path) override {
        // Counted before the open, so an open that fails is counted as well.
        ++m_reads[path];
        return Real().OpenRead(path);
    }
    std::map<std::string, int> m_reads;
};

TEST(ListOperationTest, EachFileIsReadOnceThoughAGroupLendsIt) {
    static const struct {
        const char* name;
        std::string lender;    // the page whose files groups lend
        std::string borrower;  // the page that borrows them
    } cases[] = {
        {"the lending page is listed first", kA, kB},
        {"the borrowing page is listed first", kB, kA},
    };
    for (const auto& c : cases) {
        test::CTempDir dir;
        CPackBuilder pack(dir / "pack");
        // This file has to be read to find its target, and the .png below to find that it is no
        // link. Both pages use both files, so looking them up afresh for each page would read them
        // twice.
        pack.AddLink(c.lender + "/(0--8)(0--8).bmp", "img\\x.bmp");
        pack.AddFile(c.lender + "/(8--16)(0--8).png");
        pack.AddEquiv("equiv.txt",
                      {{c.lender + "\\(0--8)(0--8)", c.borrower + "\\(0--8)(0--8)"},
                       {c.lender + "\\(8--16)(0--8)", c.borrower + "\\(8--16)(0--8)"}});
        CReadCountingFileSystem fileSystem;
        // Installed after the pack is built, so the setup does not add to the counts, and declared
        // after fileSystem, so it is destroyed first.
        CScopedFileSystem scoped(fileSystem);
        test::CRecordingUi ui(dir / "texture.log");
        EXPECT_EQ(RunList(pack.Path(), ui), OperationStatus::Succeeded) << c.name;
        for (const auto& [path, reads] : fileSystem.m_reads) {
            EXPECT_EQ(reads, 1) << c.name << ": " << path;
        }
        // Guards against an empty map, with which the loop above would pass: count is 1 if the
        // path was opened at all.
        EXPECT_EQ(fileSystem.m_reads.count(pack.Path() + "/" + c.lender + "/(0--8)(0--8).bmp"), 1u)
            << c.name;
        const std::string log = test::ReadBytes(dir / "texture.log");
        // The borrowed link shows the target found through the lender, and the borrowed .png keeps
        // its path in the lender's folder.
        for (const std::string& line :
             {c.borrower + "(0--8)(0--8) \"img/x.bmp\"", c.lender + "(0--8)(0--8) \"img/x.bmp\"",
              c.borrower + "(8--16)(0--8) \"" + c.lender + "/(8--16)(0--8).png\""}) {
            EXPECT_NE(log.find(line + "\r\n"), std::string::npos) << c.name << ": " << line;
        }
    }
}

TEST(ListOperationTest, ResultSaysHowManyTexturesOfHowManyPagesAndWhere) {
    test::CTempDir dir;
    CPackBuilder pack(dir / "pack");
    pack.AddFile(kA + "/(0--8)(0--8).bmp");
    pack.AddFile(kA + "/(8--16)(0--8).bmp");
    pack.AddFile(kB + "/(0--8)(0--8).bmp");
    test::CRecordingUi ui(dir / "texture.log");
    EXPECT_EQ(RunList(pack.Path(), ui), OperationStatus::Succeeded);
    EXPECT_EQ(ui.m_messages,
              std::vector<std::string>{"List file written: 3 textures of 2 pages in " +
                                       dir / "texture.log"});
}

}  // namespace
}  // namespace ostrake
