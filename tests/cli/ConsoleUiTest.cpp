/*
 * Checks how CConsoleUi spreads its output over two streams, with string streams in place of the
 * console. Results go to standard output; failures, steps and progress go to standard error, the
 * last two only on a terminal. The constructor also takes the output option and the current
 * folder, from which ChooseOutputFile answers without asking.
 */
#include "cli/ConsoleUi.h"

#include <gtest/gtest.h>

#include <sstream>

namespace ostrake {
namespace {

// A lambda without captures converts to the plain function pointer, so each case can call another
// method. Only the failure message raises FailureCount, and a result that concerns a written file
// shows its text without adding the path.
TEST(ConsoleUiTest, EachMessageGoesToItsStreamOnALineOfItsOwn) {
    static const struct {
        const char* name;
        void (*show)(CConsoleUi& ui);
        const char* out;
        const char* err;
        int failures;
    } cases[] = {
        {"result", [](CConsoleUi& ui) { ui.ShowMessage("File generated", MessageKind::Result); },
         "File generated\n", "", 0},
        {"failure",
         [](CConsoleUi& ui) { ui.ShowMessage("Cannot open file", MessageKind::Failure); }, "",
         "Cannot open file\n", 1},
        {"result about a written file, its text alone",
         [](CConsoleUi& ui) { ui.ShowResult("List file written: in /w/t.log", "/w/t.log"); },
         "List file written: in /w/t.log\n", "", 0},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        CConsoleUi ui(out, err, false, "", "/work");
        c.show(ui);
        EXPECT_EQ(out.str(), c.out) << c.name;
        EXPECT_EQ(err.str(), c.err) << c.name;
        EXPECT_EQ(ui.FailureCount(), c.failures) << c.name;
    }
}

// The option wins and is taken as typed: a relative out/log is not joined to the current folder.
// With neither option nor folder, the bare default name is left, which is relative.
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
    // Ending a progress line that was never drawn must not write so much as a line break.
    ui.EndProgressLine();
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "");
}

TEST(ConsoleUiTest, ProgressOnATerminalRewritesOneLineEndedBeforeTheNextMessage) {
    std::ostringstream out, err;
    CConsoleUi ui(out, err, true, "", "/work");
    // With a total of 0, the line shows the count alone: "Reading bitmaps 1", not "1/0".
    ui.ReportProgress("Reading bitmaps", 1, 0);
    // This text has 8 characters and the one before it 17, so 9 blanks must follow to wipe the
    // rest.
    ui.ReportProgress("Done", 2, 2);  // the last step is always drawn
    // The message goes to the other stream, yet the open progress line on standard error gets its
    // line break first; otherwise the two would run together on the screen.
    ui.ShowMessage("File generated", MessageKind::Result);
    ui.ShowStep("Capturing b.phd (2/2)");
    // The shorter text is padded with blanks over the longer one.
    EXPECT_EQ(err.str(), "\rReading bitmaps 1\rDone 2/2         \nCapturing b.phd (2/2)\n");
    EXPECT_EQ(out.str(), "File generated\n");
}

}  // namespace
}  // namespace ostrake
