/*
 * Runs ostrake with --help and cuts the names out of the text it prints, for tests that compare
 * other material with the help. One run gives the program's options and its subcommands; a further
 * run for each subcommand gives that command's options, arguments and default files. Failures are
 * recorded as gtest expectations without stopping, so the caller still gets what could be read.
 */
#include "HelpText.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/TestFiles.h"

namespace ostrake::test {

namespace {

// The help text of ostrake with args, split into its sections: "Options", "Positionals",
// "Subcommands", each the list of its entry lines.
struct CHelpSections {
    std::vector<std::string> options;
    std::vector<std::string> positionals;
    std::vector<std::string> subcommands;
};

CHelpSections ReadSections(const std::vector<std::string>& args) {
    const CProgramRun run = RunProgram(OSTRAKE_EXECUTABLE, args);
    EXPECT_EQ(run.status, 0) << run.err;
    CHelpSections sections;
    // Null while outside the three known sections; indented lines met then are dropped.
    std::vector<std::string>* section = nullptr;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line == "Options:") {
            section = &sections.options;
        } else if (line == "Positionals:") {
            section = &sections.positionals;
        } else if (line == "Subcommands:") {
            section = &sections.subcommands;
        } else if (line.empty() || line[0] != ' ') {
            // An empty or unindented line ends the section. Emptiness is tested first, so line[0]
            // is read only where there is a character.
            section = nullptr;
        } else if (section != nullptr) {
            section->push_back(line);
        }
    }
    return sections;
}

// Extraction skips the indent in front; a line of blanks gives an empty string.
std::string FirstWord(const std::string& line) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    return word;
}

// "-o,--output" -> "-o", "--output".
void AddOptionNames(const std::string& line, std::vector<std::string>& names) {
    // Only the first word is split at commas, so commas in the description add no names.
    std::istringstream spellings(FirstWord(line));
    std::string name;
    while (std::getline(spellings, name, ',')) {
        names.push_back(name);
    }
}

}  // namespace

std::vector<CCommandHelp> ReadCommandHelp(std::vector<std::string>& programOptions) {
    const CHelpSections program = ReadSections({"--help"});
    for (const std::string& line : program.options) {
        // Names are appended; what the caller's list already holds stays.
        AddOptionNames(line, programOptions);
    }
    std::vector<CCommandHelp> commands;
    for (const std::string& line : program.subcommands) {
        CCommandHelp command;
        command.name = FirstWord(line);
        const CHelpSections help = ReadSections({command.name, "--help"});
        for (const std::string& option : help.options) {
            AddOptionNames(option, command.options);
            const std::size_t start = option.find("(default: ");
            if (start != std::string::npos) {
                // 10 is the length of "(default: ", so reading starts at the file name.
                command.defaultFiles.push_back(FirstWord(option.substr(start + 10)));
            }
        }
        for (const std::string& positional : help.positionals) {
            command.arguments.push_back(FirstWord(positional));
        }
        commands.push_back(command);
    }
    // With an empty list the callers' loops would check nothing and pass.
    EXPECT_FALSE(commands.empty()) << "ostrake --help names no command";
    return commands;
}

}  // namespace ostrake::test
