#include "cli/Commands.h"

#include <memory>
#include <vector>

#include "cli/Command.h"
#include "cli/ConsoleUi.h"
#include "cli/Version.h"

namespace ostrake {

namespace {

// Every command, in the order the help lists them. A new command is a file of its own with
// its Make function (declared in Command.h) and one line here.
std::unique_ptr<CCommand> (*const kCommands[])() = {
    MakeCaptureCommand, MakeGenerateCommand, MakeJoinCommand,    MakeCheckCommand,
    MakeListCommand,    MakeCoverageCommand, MakePreviewCommand,
};

}  // namespace

int RunCommands(int argc, char** argv, std::ostream& out, std::ostream& err, bool terminal,
                const std::string& currentFolder, const std::atomic<bool>* interrupted) {
    CLI::App app{std::string(kVersionLine) +
                     ": captures the texture pages of Tomb Raider 1 levels and checks texture "
                     "packs.\nStarted without arguments, it opens its window instead.",
                 "ostrake"};
    app.set_version_flag("--version", kVersionLine, "Print the version and exit");
    app.require_subcommand(1);
    app.footer("Run 'ostrake COMMAND --help' for the arguments of one command.");

    std::vector<std::unique_ptr<CCommand>> commands;
    std::vector<CLI::App*> subcommands;
    for (const auto make : kCommands) {
        commands.push_back(make());
        CCommand& command = *commands.back();
        CLI::App* subcommand = app.add_subcommand(command.Name(), command.Description());
        subcommand->footer("");
        command.AddArguments(*subcommand);
        subcommands.push_back(subcommand);
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version end here as successes; every other parse error is a usage error.
        return app.exit(e, out, err) == 0 ? kExitSucceeded : kExitUsage;
    }

    int status = kExitFailed;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (*subcommands[i]) {
            CConsoleUi ui(out, err, terminal, commands[i]->OutputFile(), currentFolder,
                          interrupted);
            status = commands[i]->Run(ui);
            ui.EndProgressLine();
        }
    }
    return status;
}

}  // namespace ostrake
