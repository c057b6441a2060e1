// ostrake generate FOLDER [-o FILE]
#include <string>

#include "cli/Command.h"
#include "equiv/GenerateOperation.h"

namespace ostrake {
namespace {

class CGenerateCommand : public CCommand {
public:
    CGenerateCommand()
        : CCommand("generate",
                   "Write an equivalence file of the identical region bitmaps of a capture") {}

    void AddArguments(CLI::App& command) override {
        command
            .add_option("FOLDER", m_folder, "Capture root: the capture folder followed by /Capture")
            ->required()
            ->check(kNonEmpty);
        AddOutputOption(command, "equiv.txt");
    }

    int Run(CConsoleUi& ui) override {
        return RunOperationCommand(ui, "Generate", [&] { return RunGenerate(m_folder, ui); });
    }

private:
    std::string m_folder;
};

}  // namespace

std::unique_ptr<CCommand> MakeGenerateCommand() {
    return std::make_unique<CGenerateCommand>();
}

}  // namespace ostrake
