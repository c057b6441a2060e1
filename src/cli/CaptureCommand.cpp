// ostrake capture LEVEL... --into FOLDER
#include <string>
#include <vector>

#include "cli/Command.h"
#include "level/CaptureOperation.h"

namespace ostrake {
namespace {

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

class CCaptureCommand : public CCommand {
public:
    CCaptureCommand()
        : CCommand("capture",
                   "Capture level files into FOLDER/Capture (captures into one folder "
                   "accumulate)") {}

    void AddArguments(CLI::App& command) override {
        command
            .add_option("LEVEL", m_levels,
                        "Level files (.phd, .tub), captured one after the other in this order")
            ->type_name("FILE")
            ->required()
            ->check(kNonEmpty);
        command.add_option("--into", m_captureFolder, "Capture folder; it must exist")
            ->type_name("FOLDER")
            ->required()
            ->check(kNonEmpty);
        command.add_flag("--nested", m_nested,
                         "Capture into FOLDER/Capture even when FOLDER already is a capture root");
    }

    // The operation checks its inputs and stops at the first level that fails.
    int Run(CConsoleUi& ui) override {
        CCaptureStepUi stepUi(ui);
        return RunOperationCommand(ui, "Capture", [&] {
            return RunCapture(m_levels, m_captureFolder, stepUi,
                              m_nested ? IntoCaptureRoot::Allow : IntoCaptureRoot::Refuse);
        });
    }

private:
    std::vector<std::string> m_levels;
    std::string m_captureFolder;
    bool m_nested = false;
};

}  // namespace

std::unique_ptr<CCommand> MakeCaptureCommand() {
    return std::make_unique<CCaptureCommand>();
}

}  // namespace ostrake
