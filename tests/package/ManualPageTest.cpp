// The manual page kept in the source tree against the program's own help: a command, option,
// argument or default output file that --help names and the page does not is a failure that
// names it, so that the two cannot drift apart.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "HelpText.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

using test::CCommandHelp;

// The page's text without roff's font changes, and with its escaped hyphens as typed.
std::string ReadPageText() {
    const std::string source = test::ReadBytes(OSTRAKE_MANUAL_PAGE);
    std::string text;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source.compare(i, 2, "\\f") == 0 && i + 2 < source.size()) {
            i += 2;
        } else if (source.compare(i, 2, "\\-") == 0) {
            text += '-';
            ++i;
        } else {
            text += source[i];
        }
    }
    return text;
}

bool IsWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
}

// Whether word occurs in text on its own: "-h" does not occur in "--help".
bool ContainsWord(const std::string& text, const std::string& word) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool startsWord = at == 0 || !IsWordCharacter(text[at - 1]);
        const std::size_t end = at + word.size();
        const bool endsWord = end == text.size() || !IsWordCharacter(text[end]);
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

// The text of the section that starts with ".SH title", up to the next section.
std::string Section(const std::string& text, const std::string& title) {
    const std::size_t start = text.find(".SH " + title + "\n");
    if (start == std::string::npos) {
        return "";
    }
    const std::size_t end = text.find("\n.SH ", start + 1);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(ManualPageTest, HasTheSectionsOfACommandsPage) {
    const std::string text = ReadPageText();
    for (const char* title : {"NAME", "SYNOPSIS", "DESCRIPTION", "COMMANDS", "OPTIONS",
                              "EXIT STATUS", "FILES", "EXAMPLES"}) {
        EXPECT_NE(Section(text, title), "") << "data/ostrake.1.in has no section " << title;
    }
    const std::string statuses = Section(text, "EXIT STATUS");
    for (const char* status : {".B 0\n", ".B 1\n", ".B 2\n"}) {
        EXPECT_NE(statuses.find(status), std::string::npos) << "exit status " << status;
    }
}

TEST(ManualPageTest, NamesEveryCommandOptionArgumentAndFileOfTheHelp) {
    const std::string text = ReadPageText();
    const std::string files = Section(text, "FILES");
    std::vector<std::string> programOptions;
    const std::vector<CCommandHelp> commands = test::ReadCommandHelp(programOptions);
    for (const std::string& option : programOptions) {
        EXPECT_TRUE(ContainsWord(text, option))
            << "data/ostrake.1.in does not describe the option " << option << " of ostrake";
    }
    for (const CCommandHelp& command : commands) {
        EXPECT_NE(Section(text, "COMMANDS").find("ostrake " + command.name), std::string::npos)
            << "data/ostrake.1.in does not describe the command " << command.name;
        EXPECT_NE(Section(text, "SYNOPSIS").find("ostrake " + command.name), std::string::npos)
            << "the synopsis of data/ostrake.1.in lacks the command " << command.name;
        for (const std::string& option : command.options) {
            EXPECT_TRUE(ContainsWord(text, option)) << "data/ostrake.1.in does not describe the "
                                                    << option << " option of " << command.name;
        }
        for (const std::string& argument : command.arguments) {
            EXPECT_TRUE(ContainsWord(text, argument))
                << "data/ostrake.1.in does not name the argument " << argument << " of "
                << command.name;
        }
        for (const std::string& file : command.defaultFiles) {
            EXPECT_NE(files.find(file), std::string::npos)
                << "the FILES section of data/ostrake.1.in lacks " << file << ", which "
                << command.name << " writes";
        }
    }
}

}  // namespace
}  // namespace ostrake
