/*
 * Runs RunCheck on small packs built in temporary folders and compares the whole log and what the
 * user interface was told. The single table-driven test builds one pack per case, runs the check
 * against a recording UI set up with the log path, then matches the log bytes, the prompt, the
 * result message with its kind, and the written path. The cases pin down what counts as a repeat:
 * two files supplying the same rectangle of the same page, whether own or borrowed through an
 * equivalence group.
 */
#include "pack/CheckOperation.h"

#include <gtest/gtest.h>

#include "support/PackBuilder.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

using test::CPackBuilder;

const std::string kA(32, 'A');
const std::string kB(32, 'B');

using PackSetup = void (*)(CPackBuilder&);

TEST(CheckOperationTest, LogListsEveryRectangleSuppliedMoreThanOnce) {
    static const struct {
        const char* name;
        PackSetup setup;
        std::vector<std::string> lines;  // "<P>" is the pack folder as typed
        const char* result;              // the result message up to "; log in <output>"
    } cases[] = {
        {"a pack of an empty mapping file has no repeats",
         [](CPackBuilder& p) { p.AddMapping("pack.map", {}); },
         {"Repeat analysis for <P>", "", "Texture pack has no repeats"},
         "Log file written: texture pack has no repeats; 0 pages checked"},
        {"bmp and png of one rectangle are a repeat",
         [](CPackBuilder& p) {
             // The .png is added first but expected second, so the log order has to come from the
             // file names, not from creation.
             p.AddFile(kA + "/(0--8)(0--8).png");
             p.AddFile(kA + "/(0--8)(0--8).bmp");
             // Shares its first range with the others but ends the second at 16, so it is a
             // different rectangle and stays out of the log.
             p.AddFile(kA + "/(0--8)(0--16).bmp");
         },
         {"Repeat analysis for <P>", "", kA + "\\(0--8)(0--8)",
          "    -> <P>/" + kA + "/(0--8)(0--8).bmp", "    -> <P>/" + kA + "/(0--8)(0--8).png"},
         "Log file written: 1 rectangle is supplied more than once; 1 page checked"},
        {"own file first, then the borrowed one, page by page",
         [](CPackBuilder& p) {
             // Both pages have a file of their own and borrow the other's through the group, so
             // both rectangles have two suppliers and the count is 2.
             p.AddEquiv("equiv.txt", {{kA + "\\(0--8)(0--8)", kB + "\\(8--16)(0--8)"}});
             p.AddFile(kA + "/(0--8)(0--8).bmp");
             p.AddFile(kB + "/(8--16)(0--8).bmp");
         },
         {"Repeat analysis for <P>", "", kA + "\\(0--8)(0--8)",
          "    -> <P>/" + kA + "/(0--8)(0--8).bmp", "    -> <P>/" + kB + "/(8--16)(0--8).bmp", "",
          kB + "\\(8--16)(0--8)", "    -> <P>/" + kB + "/(8--16)(0--8).bmp",
          "    -> <P>/" + kA + "/(0--8)(0--8).bmp"},
         "Log file written: 2 rectangles are supplied more than once; 2 pages checked"},
        {"a link file is reported as itself",
         [](CPackBuilder& p) {
             // The check does not follow links: the log has to name the .bmp itself, not
             // elsewhere.bmp.
             p.AddLink(kA + "/(0--8)(0--8).bmp", "elsewhere.bmp");
             p.AddFile(kA + "/(0--8)(0--8).png");
         },
         {"Repeat analysis for <P>", "", kA + "\\(0--8)(0--8)",
          "    -> <P>/" + kA + "/(0--8)(0--8).bmp", "    -> <P>/" + kA + "/(0--8)(0--8).png"},
         "Log file written: 1 rectangle is supplied more than once; 1 page checked"},
        {"repeats in numeric order; overlaps are none",
         [](CPackBuilder& p) {
             // As text (10--19) would sort before (2--9); the expected log has 2 first.
             p.AddFile(kA + "/(10--19)(0--9).bmp");
             p.AddFile(kA + "/(10--19)(0--9).png");
             p.AddFile(kA + "/(2--9)(0--9).bmp");
             p.AddFile(kA + "/(2--9)(0--9).png");
             // Overlaps both (2--9) and (10--19) but equals neither, so it adds no repeat.
             p.AddFile(kA + "/(3--12)(0--9).bmp");
         },
         {"Repeat analysis for <P>", "", kA + "\\(2--9)(0--9)",
          "    -> <P>/" + kA + "/(2--9)(0--9).bmp", "    -> <P>/" + kA + "/(2--9)(0--9).png", "",
          kA + "\\(10--19)(0--9)", "    -> <P>/" + kA + "/(10--19)(0--9).bmp",
          "    -> <P>/" + kA + "/(10--19)(0--9).png"},
         "Log file written: 2 rectangles are supplied more than once; 1 page checked"},
    };
    for (const auto& c : cases) {
        test::CTempDir dir;
        const std::string folder = dir / "pack";
        CPackBuilder pack(folder);
        c.setup(pack);
        test::CRecordingUi ui(dir / "repeats.log");
        EXPECT_EQ(RunCheck(folder, ui), OperationStatus::Succeeded) << c.name;
        std::string expected;
        for (const std::string& line : c.lines) {
            // Blank lines get a line ending too, so "" in a case becomes a bare CRLF in the log.
            expected += test::ReplaceAll(line, "<P>", folder) + "\r\n";
        }
        EXPECT_EQ(test::ReadBytes(dir / "repeats.log"), expected) << c.name;
        EXPECT_EQ(ui.m_prompts, std::vector<std::string>{"repeats.log"}) << c.name;
        EXPECT_EQ(ui.m_messages, std::vector<std::string>{std::string(c.result) + ", log in " +
                                                          dir / "repeats.log"})
            << c.name;
        EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Result}) << c.name;
        EXPECT_EQ(ui.m_written, std::vector<std::string>{dir / "repeats.log"}) << c.name;
    }
}

}  // namespace
}  // namespace ostrake
