// CCommand: one command of the command line, its arguments and its run. Each command is a file
// of its own; Commands.cpp lists them in one table.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/ConsoleUi.h"
#include "interaction/UserInteraction.h"

namespace ostrake {

class CCommand {
public:
    // name: the word that selects the command; description: its line in the help.
    CCommand(std::string name, std::string description)
        : m_name(std::move(name)), m_description(std::move(description)) {}
    virtual ~CCommand() = default;
    CCommand(const CCommand&) = delete;
    CCommand& operator=(const CCommand&) = delete;

    const std::string& Name() const { return m_name; }
    const std::string& Description() const { return m_description; }

    // Adds the command's arguments to its subcommand; the values land in the command object.
    virtual void AddArguments(CLI::App& command) = 0;
    // Runs the command with the parsed arguments; returns an exit status (Commands.h).
    virtual int Run(CConsoleUi& ui) = 0;

    // The -o argument, "" when it was not given (or the command has none).
    const std::string& OutputFile() const { return m_outputFile; }

protected:
    // Adds -o/--output; defaultName is what the help names as written without it.
    void AddOutputOption(CLI::App& command, const std::string& defaultName);
    // Adds -o/--output with help of its own, its value named typeName (FILE, FOLDER).
    void AddOutputOption(CLI::App& command, const std::string& typeName, const std::string& help);

private:
    std::string m_name;
    std::string m_description;
    std::string m_outputFile;
};

// A command that runs an operation on one folder, whose output file -o names: FOLDER [-o FILE].
class CFolderCommand : public CCommand {
public:
    using Operation = OperationStatus (*)(const std::string& folder, CUserInteraction& ui);

    // folderHelp: the help of FOLDER; defaultOutput: the file written without -o;
    // operationName: what "NAME failed" says.
    CFolderCommand(std::string name, std::string description, std::string folderHelp,
                   std::string defaultOutput, std::string operationName, Operation operation);

    void AddArguments(CLI::App& command) override;
    int Run(CConsoleUi& ui) override;

private:
    std::string m_folderHelp;
    std::string m_defaultOutput;
    std::string m_operationName;
    Operation m_operation;
    std::string m_folder;
};

// An empty path names nothing; CLI11 would otherwise pass it on as a value.
extern const CLI::Validator kNonEmpty;

// Adds the PACK LEVEL... arguments of a command that reads a pack against levels.
void AddPackAndLevels(CLI::App& command, std::string& packFolder, std::vector<std::string>& levels);

// Runs one operation and turns its outcome into an exit status. An exception that escapes it
// (an invalid mapping file, exhausted memory) becomes a failure message instead of ending the
// process; name is said ("NAME failed") when the operation fails without a message of its own.
int RunOperationCommand(CConsoleUi& ui, const std::string& name,
                        const std::function<OperationStatus()>& operation);

// The commands, one file each.
std::unique_ptr<CCommand> MakeCaptureCommand();
std::unique_ptr<CCommand> MakeGenerateCommand();
std::unique_ptr<CCommand> MakeJoinCommand();
std::unique_ptr<CCommand> MakeCheckCommand();
std::unique_ptr<CCommand> MakeListCommand();
std::unique_ptr<CCommand> MakeCoverageCommand();
std::unique_ptr<CCommand> MakePreviewCommand();

}  // namespace ostrake
