#include "cli/Commands.h"

#include <CLI/CLI.hpp>

#include <exception>
#include <functional>
#include <new>
#include <vector>

#include "cli/ConsoleUi.h"
#include "coverage/CoverageOperation.h"
#include "coverage/PreviewOperation.h"
#include "equiv/GenerateOperation.h"
#include "equiv/JoinOperation.h"
#include "level/CaptureOperation.h"
#include "pack/CheckOperation.h"
#include "pack/ListOperation.h"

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
    bool nested = false;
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

// The capture's progress on a terminal: a line of its own whenever the operation starts on
// another level ("Capturing LEVEL (2/3)"), then the usual progress line.
class CCaptureStepUi : public CForwardingUi {
public:
    explicit CCaptureStepUi(CConsoleUi& ui) : CForwardingUi(ui), m_ui(ui) {}
    void ReportProgress(const std::string& what, std::size_t done, std::size_t total) override {
        if (what != m_step) {
            m_step = what;
            m_ui.ShowStep(what);
        }
        CForwardingUi::ReportProgress(what, done, total);
    }

private:
    CConsoleUi& m_ui;
    std::string m_step;
};

// Captures the levels in the order given into one folder; the operation checks its inputs and
// stops at the first level that fails.
int RunCaptureCommand(const CArguments& args, CConsoleUi& ui) {
    CCaptureStepUi stepUi(ui);
    const int failuresBefore = ui.FailureCount();
    const OperationStatus status = RunGuarded(ui, [&] {
        return RunCapture(args.levels, args.captureFolder, stepUi,
                          args.nested ? IntoCaptureRoot::Allow : IntoCaptureRoot::Refuse);
    });
    if (status == OperationStatus::Cancelled) {
        return kExitCancelled;
    }
    return Succeeded(status, ui, failuresBefore) ? kExitSucceeded : kExitFailed;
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

// The coverage command's own arguments, kept apart from the other commands'.
struct CCoverageArguments {
    std::string packFolder;
    std::vector<std::string> levels;
    std::string htmlFile;
};

CLI::App* AddCoverageCommand(CLI::App& app, CArguments& args, CCoverageArguments& coverage) {
    CLI::App* command = app.add_subcommand(
        "coverage", "Report which rectangles of the levels' pages a texture pack supplies");
    command->footer("");
    command->add_option("PACK", coverage.packFolder, "Texture pack folder")
        ->type_name("FOLDER")
        ->required()
        ->check(kNonEmpty);
    command->add_option("LEVEL", coverage.levels, "Level files (.phd, .tub)")
        ->type_name("FILE")
        ->required()
        ->check(kNonEmpty);
    AddOutputOption(*command, args, "coverage.txt");
    command
        ->add_option("--html", coverage.htmlFile,
                     "HTML report to write, its pictures in NAME_files beside it (default: the "
                     "text report's name with .html)")
        ->type_name("FILE")
        ->check(kNonEmpty);
    return command;
}

int RunCoverageCommand(const CCoverageArguments& coverage, CConsoleUi& ui) {
    return RunOperationCommand(ui, "Coverage", [&] {
        return RunCoverage(coverage.packFolder, coverage.levels, ui, coverage.htmlFile);
    });
}

// The preview command's own arguments.
struct CPreviewArguments {
    std::string packFolder;
    std::vector<std::string> levels;
};

CLI::App* AddPreviewCommand(CLI::App& app, CArguments& args, CPreviewArguments& preview) {
    CLI::App* command = app.add_subcommand(
        "preview", "Write every page the levels use as the game shows it with a texture pack");
    command->footer("");
    command->add_option("PACK", preview.packFolder, "Texture pack folder")
        ->type_name("FOLDER")
        ->required()
        ->check(kNonEmpty);
    command->add_option("LEVEL", preview.levels, "Level files (.phd, .tub)")
        ->type_name("FILE")
        ->required()
        ->check(kNonEmpty);
    command
        ->add_option("-o,--output", args.outputFile,
                     "Folder to write KEY.png into, one picture per page, made when missing "
                     "(default: preview in the current folder)")
        ->type_name("FOLDER")
        ->check(kNonEmpty);
    return command;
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
    capture->add_flag("--nested", args.nested,
                      "Capture into FOLDER/Capture even when FOLDER already is a capture root");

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

    CCoverageArguments coverageArgs;
    CLI::App* coverage = AddCoverageCommand(app, args, coverageArgs);
    CPreviewArguments previewArgs;
    CLI::App* preview = AddPreviewCommand(app, args, previewArgs);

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
    } else if (*coverage) {
        status = RunCoverageCommand(coverageArgs, ui);
    } else if (*preview) {
        status = RunOperationCommand(ui, "Preview", [&] {
            return RunPreview(previewArgs.packFolder, previewArgs.levels, ui);
        });
    }
    ui.EndProgressLine();
    return status;
}

}  // namespace ostrake
