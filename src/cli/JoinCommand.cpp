// ostrake join FILE1 FILE2 [-o FILE]
#include <string>

#include "cli/Command.h"
#include "equiv/JoinOperation.h"

namespace ostrake {
namespace {

// The two names live in the command object because the parser writes them during parsing, after
// AddArguments has returned and before Run uses them.
class CJoinCommand : public CCommand {
public:
    CJoinCommand()
        : CCommand("join", "Merge two equivalence files, uniting groups that share an entry") {}

    void AddArguments(CLI::App& command) override {
        // Names without a dash make positional arguments, filled in the order they are added, so
        // the first one typed goes to m_file1.
        command.add_option("FILE1", m_file1, "First equivalence file")
            ->required()
            ->check(kNonEmpty);
        command.add_option("FILE2", m_file2, "Second equivalence file")
            ->required()
            ->check(kNonEmpty);
        AddOutputOption(command, "newequiv.txt");
    }

    int Run(CConsoleUi& ui) override {
        return RunOperationCommand(ui, "Join", [&] { return RunJoin(m_file1, m_file2, ui); });
    }

private:
    std::string m_file1;
    std::string m_file2;
};

}  // namespace

std::unique_ptr<CCommand> MakeJoinCommand() {
    return std::make_unique<CJoinCommand>();
}

}  // namespace ostrake
