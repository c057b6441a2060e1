#include "cli/Commands.h"

#include <CLI/CLI.hpp>

#include <exception>
#include <functional>
#include <new>
#include <vector>

#include "cli/ConsoleUi.h"
#include "equiv/GenerateOperation.h"
#include "equiv/JoinOperation.h"
#include "level/CaptureOperation.h"
#include "pack/CheckOperation.h"
#include "pack/ListOperation.h"
#include "platform/FileSystem.h"

namespace ostrake {

namespace {

const char* const kVersion = "Ostrake v" OSTRAKE_VERSION;

struct CArguments {
    std::vector<std::string> levels;
    std::string captureFolder;
    std::string folder;
    std::string file1;
    std::string file2;
    std::string outputFile;
};

// An empty path names nothing; CLI11 would otherwise pass it on as a value.
const CLI::Validator kNonEmpty(
    [](std::string& value) { return value.empty() ? std::string("empty path") : std::string(); },
    "", "NONEMPTY");

// Runs one operation; an exception that escapes it (an invalid mapping file, exhausted
// memory) becomes a failure message instead of ending the process.
OperationStatus RunGuarded(CConsoleUi& ui, const std::function<OperationStatus()>& operation) {
    try {
        return operation();
    } catch (const std::bad_alloc&) {
        ui.ShowMessage("Insufficient memory", MessageKind::Failure);
    } catch (const std::exception& e) {
        ui.ShowMessage(e.what(), MessageKind::Failure);
    }
    return OperationStatus::Failed;
}

// An operation succeeded only when it says so and showed no failure on the way.
bool Succeeded(OperationStatus status, const CConsoleUi& ui, int failuresBefore) {
    return status == OperationStatus::Succeeded && ui.FailureCount() == failuresBefore;
}

// Capture's input check, until the capture operation makes it itself.
bool FolderExists(CConsoleUi& ui, const std::string& folder, const std::string& label) {
    if (GetFileSystem().IsFolder(folder)) {
        return true;
    }
    ui.ShowMessage(label + " not found: " + folder, MessageKind::Failure);
    return false;
}

// Captures the levels in the order given, each reading what the ones before it wrote, and
// stops at the first that fails: the later ones would otherwise accumulate onto a capture
// that is known to be incomplete.
int RunCaptureCommand(const CArguments& args, CConsoleUi& ui) {
    if (!FolderExists(ui, args.captureFolder, "Capture folder")) {
        return kExitFailed;
    }
    const std::size_t count = args.levels.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& level = args.levels[i];
        const std::string position = std::to_string(i + 1) + "/" + std::to_string(count);
        ui.ShowStep("Capturing " + level + " (" + position + ")");
        const int failuresBefore = ui.FailureCount();
        const OperationStatus status =
            RunGuarded(ui, [&] { return RunCapture(level, args.captureFolder, ui); });
        if (status == OperationStatus::Cancelled) {
            return kExitCancelled;
        }
        if (!Succeeded(status, ui, failuresBefore)) {
            std::string text = "Capture failed for " + level;
            if (count > 1) {
                text += " (" + position + ")";
            }
            if (i + 1 < count) {
                text += "; the levels after it were not captured";
            }
            ui.ShowMessage(text, MessageKind::Failure);
            return kExitFailed;
        }
    }
    return kExitSucceeded;
}

// Runs one of the single-operation commands; name is said when the operation fails without a
// message of its own. The operations check their inputs themselves, with the window's texts.
int RunOperationCommand(CConsoleUi& ui, const std::string& name,
                        const std::function<OperationStatus()>& operation) {
    const int failuresBefore = ui.FailureCount();
    const OperationStatus status = RunGuarded(ui, operation);
    if (status == OperationStatus::Cancelled) {
        return kExitCancelled;
    }
    if (Succeeded(status, ui, failuresBefore)) {
        return kExitSucceeded;
    }
    if (ui.FailureCount() == failuresBefore) {
        ui.ShowMessage(name + " failed", MessageKind::Failure);
    }
    return kExitFailed;
}

void AddOutputOption(CLI::App& command, CArguments& args, const std::string& defaultName) {
    command
        .add_option("-o,--output", args.outputFile,
                    "File to write, replaced if it exists (default: " + defaultName +
                        " in the current folder)")
        ->type_name("FILE")
        ->check(kNonEmpty);
}

}  // namespace

int RunCommands(int argc, char** argv, std::ostream& out, std::ostream& err, bool terminal,
                const std::string& currentFolder, const std::atomic<bool>* interrupted) {
    CLI::App app{std::string(kVersion) +
                     ": captures the texture pages of Tomb Raider 1 levels and checks texture "
                     "packs.\nStarted without arguments, it opens its window instead.",
                 "ostrake"};
    app.set_version_flag("--version", kVersion, "Print the version and exit");
    app.require_subcommand(1);
    app.footer("Run 'ostrake COMMAND --help' for the arguments of one command.");

    CArguments args;

    CLI::App* capture = app.add_subcommand(
        "capture", "Capture level files into FOLDER/Capture (captures into one folder accumulate)");
    capture->footer("");
    capture
        ->add_option("LEVEL", args.levels,
                     "Level files (.phd, .tub), captured one after the other in this order")
        ->type_name("FILE")
        ->required()
        ->check(kNonEmpty);
    capture->add_option("--into", args.captureFolder, "Capture folder; it must exist")
        ->type_name("FOLDER")
        ->required()
        ->check(kNonEmpty);

    CLI::App* generate = app.add_subcommand(
        "generate", "Write an equivalence file of the identical region bitmaps of a capture");
    generate->footer("");
    generate
        ->add_option("FOLDER", args.folder, "Capture root: the capture folder followed by /Capture")
        ->required()
        ->check(kNonEmpty);
    AddOutputOption(*generate, args, "equiv.txt");

    CLI::App* join = app.add_subcommand(
        "join", "Merge two equivalence files, uniting groups that share an entry");
    join->footer("");
    join->add_option("FILE1", args.file1, "First equivalence file")->required()->check(kNonEmpty);
    join->add_option("FILE2", args.file2, "Second equivalence file")->required()->check(kNonEmpty);
    AddOutputOption(*join, args, "newequiv.txt");

    CLI::App* check = app.add_subcommand(
        "check", "Write the rectangles that a texture pack supplies more than once");
    check->footer("");
    check->add_option("FOLDER", args.folder, "Texture pack folder")->required()->check(kNonEmpty);
    AddOutputOption(*check, args, "repeats.log");

    CLI::App* list = app.add_subcommand(
        "list", "Write every rectangle that a texture pack supplies, with its file");
    list->footer("");
    list->add_option("FOLDER", args.folder, "Texture pack folder")->required()->check(kNonEmpty);
    AddOutputOption(*list, args, "texture.log");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version end here as successes; every other parse error is a usage error.
        return app.exit(e, out, err) == 0 ? kExitSucceeded : kExitUsage;
    }

    CConsoleUi ui(out, err, terminal, args.outputFile, currentFolder, interrupted);
    int status = kExitFailed;
    if (*capture) {
        status = RunCaptureCommand(args, ui);
    } else if (*generate) {
        status = RunOperationCommand(ui, "Generate", [&] { return RunGenerate(args.folder, ui); });
    } else if (*join) {
        status =
            RunOperationCommand(ui, "Join", [&] { return RunJoin(args.file1, args.file2, ui); });
    } else if (*check) {
        status = RunOperationCommand(ui, "Check", [&] { return RunCheck(args.folder, ui); });
    } else if (*list) {
        status = RunOperationCommand(ui, "List", [&] { return RunList(args.folder, ui); });
    }
    ui.EndProgressLine();
    return status;
}

}  // namespace ostrake
