// ostrake coverage PACK LEVEL... [-o FILE] [--html FILE]
#include <string>
#include <vector>

#include "cli/Command.h"
#include "coverage/CoverageOperation.h"

namespace ostrake {
namespace {

// AddArguments binds the members to the parser's options and Run reads them, so parsing has to
// come between the two calls and this object has to outlive it.
class CCoverageCommand : public CCommand {
public:
    CCoverageCommand()
        : CCommand("coverage",
                   "Report which rectangles of the levels' pages a texture pack supplies") {}

    void AddArguments(CLI::App& command) override {
        AddPackAndLevels(command, m_packFolder, m_levels);
        AddOutputOption(command, "coverage.txt");
        // The option is not required: without it m_htmlFile stays empty and is handed to
        // RunCoverage that way.
        command
            .add_option("--html", m_htmlFile,
                        "HTML report to write, its pictures in NAME_files beside it (default: "
                        "the text report's name with .html)")
            ->type_name("FILE")
            ->check(kNonEmpty);
    }

    int Run(CConsoleUi& ui) override {
        // No output name is passed here, because ui holds the -o argument and gives it out through
        // ChooseOutputFile.
        return RunOperationCommand(
            ui, "Coverage", [&] { return RunCoverage(m_packFolder, m_levels, ui, m_htmlFile); });
    }

private:
    std::string m_packFolder;
    std::vector<std::string> m_levels;
    std::string m_htmlFile;
};

}  // namespace

std::unique_ptr<CCommand> MakeCoverageCommand() {
    return std::make_unique<CCoverageCommand>();
}

}  // namespace ostrake
