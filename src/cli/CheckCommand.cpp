// ostrake check FOLDER [-o FILE]
#include <string>

#include "cli/Command.h"
#include "pack/CheckOperation.h"

namespace ostrake {
namespace {

class CCheckCommand : public CCommand {
public:
    CCheckCommand()
        : CCommand("check", "Write the rectangles that a texture pack supplies more than once") {}

    void AddArguments(CLI::App& command) override {
        command.add_option("FOLDER", m_folder, "Texture pack folder")->required()->check(kNonEmpty);
        AddOutputOption(command, "repeats.log");
    }

    int Run(CConsoleUi& ui) override {
        return RunOperationCommand(ui, "Check", [&] { return RunCheck(m_folder, ui); });
    }

private:
    std::string m_folder;
};

}  // namespace

std::unique_ptr<CCommand> MakeCheckCommand() {
    return std::make_unique<CCheckCommand>();
}

}  // namespace ostrake
