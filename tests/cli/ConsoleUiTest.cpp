#include "cli/ConsoleUi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>

namespace ostrake {
namespace {

TEST(ConsoleUiTest, ResultsGoToStandardOutputAndFailuresToStandardError) {
    std::ostringstream out, err;
    CConsoleUi ui(out, err, false, "", "/work");
    ui.ShowMessage("File generated", MessageKind::Result);
    ui.ShowMessage("Cannot open file", MessageKind::Failure);
    EXPECT_EQ(out.str(), "File generated\n");
    EXPECT_EQ(err.str(), "Cannot open file\n");
    EXPECT_EQ(ui.FailureCount(), 1);
}

TEST(ConsoleUiTest, ResultAboutAWrittenFileIsPrintedAsItsText) {
    std::ostringstream out, err;
    CConsoleUi ui(out, err, false, "", "/work");
    ui.ShowResult("File generated: 1 group of 2 regions in /work/equiv.txt", "/work/equiv.txt");
    EXPECT_EQ(out.str(), "File generated: 1 group of 2 regions in /work/equiv.txt\n");
    EXPECT_EQ(err.str(), "");
}

TEST(ConsoleUiTest, CancelledOnceTheInterruptFlagIsSet) {
    std::ostringstream out, err;
    std::atomic<bool> interrupted{false};
    CConsoleUi ui(out, err, false, "", "/work", &interrupted);
    EXPECT_FALSE(ui.IsCancelled());
    interrupted = true;
    EXPECT_TRUE(ui.IsCancelled());
    CConsoleUi never(out, err, false, "", "/work");
    EXPECT_FALSE(never.IsCancelled());
}

TEST(ConsoleUiTest, OutputFileIsTheOptionElseTheDefaultNameInTheCurrentFolder) {
    static const struct {
        const char* name;
        const char* option;
        const char* currentFolder;
        const char* expected;
    } cases[] = {
        {"default name", "", "/home/pat/packs", "/home/pat/packs/repeats.log"},
        {"option as typed", "out/log", "/home/pat", "out/log"},
        {"no extension added", "/tmp/result", "/home/pat", "/tmp/result"},
        {"unknown current folder", "", "", "repeats.log"},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        CConsoleUi ui(out, err, false, c.option, c.currentFolder);
        EXPECT_EQ(ui.ChooseOutputFile("repeats.log"), c.expected) << c.name;
    }
}

TEST(ConsoleUiTest, ProgressAndStepsStayOffStreamsThatAreNotTerminals) {
    std::ostringstream out, err;
    CConsoleUi ui(out, err, false, "", "/work");
    ui.ShowStep("Capturing a.phd (1/2)");
    ui.ReportProgress("Reading", 1, 2);
    ui.ReportProgress("Reading", 2, 2);
    ui.EndProgressLine();
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "");
}

TEST(ConsoleUiTest, ProgressOnATerminalRewritesOneLineEndedBeforeTheNextMessage) {
    std::ostringstream out, err;
    CConsoleUi ui(out, err, true, "", "/work");
    ui.ReportProgress("Reading bitmaps", 1, 0);
    ui.ReportProgress("Done", 2, 2);  // the last step is always drawn
    ui.ShowMessage("File generated", MessageKind::Result);
    ui.ShowStep("Capturing b.phd (2/2)");
    // The shorter text is padded with blanks over the longer one.
    EXPECT_EQ(err.str(), "\rReading bitmaps 1\rDone 2/2         \nCapturing b.phd (2/2)\n");
    EXPECT_EQ(out.str(), "File generated\n");
}

}  // namespace
}  // namespace ostrake
