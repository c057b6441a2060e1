// ostrake preview PACK LEVEL... [-o FOLDER]
#include <string>
#include <vector>

#include "cli/Command.h"
#include "coverage/PreviewOperation.h"

namespace ostrake {
namespace {

// Holds the pack folder and the levels between parsing, which fills them through AddArguments, and
// Run, which hands them to RunPreview.
class CPreviewCommand : public CCommand {
public:
    CPreviewCommand()
        : CCommand("preview",
                   "Write every page the levels use as the game shows it with a texture pack") {}

    void AddArguments(CLI::App& command) override {
        AddPackAndLevels(command, m_packFolder, m_levels);
        // Here -o names a folder, so the value name and the whole help text are given instead of a
        // default file name.
        AddOutputOption(command, "FOLDER",
                        "Folder to write KEY.png into, one picture per page, made when missing "
                        "(default: preview in the current folder)");
    }

    int Run(CConsoleUi& ui) override {
        // The lambda refers to the members and ui rather than copying them.
        return RunOperationCommand(ui, "Preview",
                                   [&] { return RunPreview(m_packFolder, m_levels, ui); });
    }

private:
    std::string m_packFolder;
    std::vector<std::string> m_levels;
};

}  // namespace

std::unique_ptr<CCommand> MakePreviewCommand() {
    return std::make_unique<CPreviewCommand>();
}

}  // namespace ostrake
