// CPackLog: the log file that the Check and List operations write, from the output prompt to
// the closing message, with the failure messages both operations share.
#pragma once

#include <memory>
#include <string>

#include "platform/FileSystem.h"
#include "platform/UserInteraction.h"

namespace ostrake {

class CPackLog {
public:
    // Asks for the output file, proposing defaultName, and opens it for writing as text.
    // When the prompt is cancelled nothing is shown (Cancelled); when the file cannot be
    // opened "Could not open file for output" is shown (Failed).
    CPackLog(CUserInteraction& ui, const std::string& defaultName);

    bool IsOpen() const { return m_file != nullptr; }
    // Why the log is not open: Cancelled or Failed.
    OperationStatus OpenFailure() const { return m_openFailure; }

    // Writes text ("\n" becomes CR LF); a failure is remembered for Finish.
    void Write(const std::string& text);
    // Closes the log, keeping what was written, and shows the failure text (Failed).
    OperationStatus Abandon(const std::string& failure);
    // Closes the log and shows doneMessage (Succeeded), or "Could not write file for output"
    // (Failed) when any of it could not be written.
    OperationStatus Finish(const std::string& doneMessage);

private:
    CUserInteraction& m_ui;
    std::unique_ptr<CWriteFile> m_file;
    OperationStatus m_openFailure = OperationStatus::Failed;
    bool m_written = true;
};

}  // namespace ostrake
