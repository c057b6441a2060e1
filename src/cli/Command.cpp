/*
 * Holds what the commands share: argument helpers, the one-folder command and the wrapper that
 * turns an operation's outcome into an exit status. Arguments are bound to strings and vectors by
 * reference, and parsing fills them before Run reads them.
 */
#include "cli/Command.h"

#include <exception>
#include <new>
#include <utility>

#include "cli/Commands.h"

namespace ostrake {

// CLI11 takes an empty result as acceptance and other text as the error message.
const CLI::Validator kNonEmpty(
    [](std::string& value) { return value.empty() ? std::string("empty path") : std::string(); },
    "", "NONEMPTY");

void AddPackAndLevels(CLI::App& command, std::string& packFolder,
                      std::vector<std::string>& levels) {
    // Positionals fill in the order they are added, so "pack a.phd b.phd" gives packFolder "pack"
    // and two levels.
    command.add_option("PACK", packFolder, "Texture pack folder")
        ->type_name("FOLDER")
        ->required()
        ->check(kNonEmpty);
    command.add_option("LEVEL", levels, "Level files (.phd, .tub)")
        ->type_name("FILE")
        ->required()
        ->check(kNonEmpty);
}

void CCommand::AddOutputOption(CLI::App& command, const std::string& defaultName) {
    AddOutputOption(command, "FILE",
                    "File to write, replaced if it exists (default: " + defaultName +
                        " in the current folder)");
}

void CCommand::AddOutputOption(CLI::App& command, const std::string& typeName,
                               const std::string& help) {
    command.add_option("-o,--output", m_outputFile, help)->type_name(typeName)->check(kNonEmpty);
}

CFolderCommand::CFolderCommand(std::string name, std::string description, std::string folderHelp,
                               std::string defaultOutput, std::string operationName,
                               Operation operation)
    : CCommand(std::move(name), std::move(description)),
      m_folderHelp(std::move(folderHelp)),
      m_defaultOutput(std::move(defaultOutput)),
      m_operationName(std::move(operationName)),
      m_operation(operation) {}

void CFolderCommand::AddArguments(CLI::App& command) {
    command.add_option("FOLDER", m_folder, m_folderHelp)->required()->check(kNonEmpty);
    // m_defaultOutput serves only the help text; the operation is not handed it.
    AddOutputOption(command, m_defaultOutput);
}

int CFolderCommand::Run(CConsoleUi& ui) {
    return RunOperationCommand(ui, m_operationName, [&] { return m_operation(m_folder, ui); });
}

int RunOperationCommand(CConsoleUi& ui, const std::string& name,
                        const std::function<OperationStatus()>& operation) {
    // Only the difference counts, since the ui may already hold failures: 2 before and 3 after
    // means this operation showed one.
    const int failuresBefore = ui.FailureCount();
    OperationStatus status = OperationStatus::Failed;
    try {
        // If this throws, status keeps its initial Failed.
        status = operation();
    } catch (const std::bad_alloc&) {
        ui.ShowMessage("Insufficient memory", MessageKind::Failure);
    } catch (const std::exception& e) {
        ui.ShowMessage(e.what(), MessageKind::Failure);
    }
    // Tested first, so a cancelled run reports kExitCancelled even when failures were shown.
    if (status == OperationStatus::Cancelled) {
        return kExitCancelled;
    }
    // An operation succeeded only when it says so and showed no failure on the way.
    if (status == OperationStatus::Succeeded && ui.FailureCount() == failuresBefore) {
        return kExitSucceeded;
    }
    // Reached with an unchanged count only when the operation failed silently; otherwise a second
    // message would be noise.
    if (ui.FailureCount() == failuresBefore) {
        ui.ShowMessage(name + " failed", MessageKind::Failure);
    }
    return kExitFailed;
}

}  // namespace ostrake
