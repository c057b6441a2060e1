// The bash completion, sourced into a bash that completes as the shell would (COMP_WORDS,
// COMP_CWORD), in a folder of level files, other files and a subfolder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "HelpText.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

using test::CCommandHelp;
using test::CTempDir;
using Words = std::vector<std::string>;

// What bash offers for the command line words, the last being the word under the cursor, in
// folder; sorted.
Words Complete(const std::string& folder, const Words& words) {
    // After "bash", which becomes $0, come the completion file as $1 and the folder as $2; shift 2
    // leaves the words alone. COMP_CWORD is then the index of the last word: 2 for ostrake,
    // capture and "". Exit status 3 means that sourcing or changing folder failed, 4 that _ostrake
    // did. The last line is guarded because printf without values would still print an empty line,
    // which would be read as an offer.
    static const char* const kScript =
        "source \"$1\" && cd \"$2\" && shift 2 || exit 3\n"
        "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMPREPLY=()\n"
        "_ostrake || exit 4\n"
        "if ((${#COMPREPLY[@]})); then printf '%s\\n' \"${COMPREPLY[@]}\"; fi\n";
    Words args{"-c", kScript, "bash", OSTRAKE_COMPLETION, folder};
    args.insert(args.end(), words.begin(), words.end());
    const test::CProgramRun run = test::RunProgram("/bin/bash", args);
    // An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(run.status, 0) << run.err;
    Words offered;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        offered.push_back(line);
    }
    // The order is by bytes, capitals before small letters, so expected lists must be written that
    // way: "Level.Phd" comes before "b.tub".
    std::sort(offered.begin(), offered.end());
    return offered;
}

bool Offers(const Words& offered, const std::string& word) {
    return std::find(offered.begin(), offered.end(), word) != offered.end();
}

// The names come from the program's help and not from a list here, so a command or option added to
// the program is demanded of the completion without a change to this test.
TEST(CompletionTest, OffersEveryCommandAndOptionOfTheHelp) {
    CTempDir work;
    std::vector<std::string> programOptions;
    const std::vector<CCommandHelp> commands = test::ReadCommandHelp(programOptions);
    // An empty word asks for the commands, a lone "-" for the program's options.
    const Words offeredCommands = Complete(work.Path(), {"ostrake", ""});
    const Words offeredOptions = Complete(work.Path(), {"ostrake", "-"});
    for (const std::string& option : programOptions) {
        EXPECT_TRUE(Offers(offeredOptions, option))
            << "data/ostrake.bash does not complete the option " << option;
    }
    for (const CCommandHelp& command : commands) {
        EXPECT_TRUE(Offers(offeredCommands, command.name))
            << "data/ostrake.bash does not complete the command " << command.name;
        const Words offered = Complete(work.Path(), {"ostrake", command.name, "-"});
        for (const std::string& option : command.options) {
            EXPECT_TRUE(Offers(offered, option)) << "data/ostrake.bash does not complete the "
                                                 << option << " option of " << command.name;
        }
    }
}

TEST(CompletionTest, OffersLevelFilesAfterCaptureAndFoldersWhereAFolderIsExpected) {
    CTempDir work;
    // The names cover extensions in capitals and mixed case, a file of another kind, and "phd",
    // which has no extension and must not pass for a level.
    for (const char* name : {"A.PHD", "b.tub", "Level.Phd", "notes.txt", "phd"}) {
        test::WriteBytes(work / name, "x");
    }
    // The subfolder is offered beside the levels too, as they may lie deeper.
    std::filesystem::create_directory(work / "sub");
    static const struct {
        const char* name;
        // The last word is the one being completed. Cases with "-o r.txt" before "sub" check that
        // an option's value is not counted as the pack folder.
        Words words;
        Words offered;
    } cases[] = {
        {"commands", {"ostrake", "c"}, {"capture", "check", "coverage"}},
        {"levels", {"ostrake", "capture", ""}, {"A.PHD", "Level.Phd", "b.tub", "sub"}},
        {"more levels", {"ostrake", "capture", "A.PHD", "L"}, {"Level.Phd"}},
        {"capture folder", {"ostrake", "capture", "A.PHD", "--into", ""}, {"sub"}},
        {"capture root", {"ostrake", "generate", ""}, {"sub"}},
        {"pack to check", {"ostrake", "check", ""}, {"sub"}},
        {"pack to list", {"ostrake", "list", ""}, {"sub"}},
        {"pack for coverage", {"ostrake", "coverage", ""}, {"sub"}},
        {"levels for coverage",
         {"ostrake", "coverage", "-o", "r.txt", "sub", ""},
         {"A.PHD", "Level.Phd", "b.tub", "sub"}},
        {"pack for preview", {"ostrake", "preview", ""}, {"sub"}},
        {"levels for preview",
         {"ostrake", "preview", "-o", "out", "sub", ""},
         {"A.PHD", "Level.Phd", "b.tub", "sub"}},
        {"preview folder", {"ostrake", "preview", "sub", "A.PHD", "-o", ""}, {"sub"}},
        {"output file",
         {"ostrake", "list", "sub", "-o", ""},
         {"A.PHD", "Level.Phd", "b.tub", "notes.txt", "phd", "sub"}},
        {"equivalence files", {"ostrake", "join", "n"}, {"notes.txt"}},
    };
    for (const auto& c : cases) {
        // The whole list is compared, so an offer too many fails like a missing one.
        EXPECT_EQ(Complete(work.Path(), c.words), c.offered) << c.name;
    }
}

}  // namespace
}  // namespace ostrake
