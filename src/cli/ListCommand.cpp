// ostrake list FOLDER [-o FILE]
#include <string>

#include "cli/Command.h"
#include "pack/ListOperation.h"

namespace ostrake {
namespace {

class CListCommand : public CCommand {
public:
    CListCommand()
        : CCommand("list", "Write every rectangle that a texture pack supplies, with its file") {}

    void AddArguments(CLI::App& command) override {
        command.add_option("FOLDER", m_folder, "Texture pack folder")->required()->check(kNonEmpty);
        AddOutputOption(command, "texture.log");
    }

    int Run(CConsoleUi& ui) override {
        return RunOperationCommand(ui, "List", [&] { return RunList(m_folder, ui); });
    }

private:
    std::string m_folder;
};

}  // namespace

std::unique_ptr<CCommand> MakeListCommand() {
    return std::make_unique<CListCommand>();
}

}  // namespace ostrake
