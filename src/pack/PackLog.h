// CPackLog: the log file that the Check and List operations write, from the output prompt to
// the closing message. The log replaces a file at its path only once it is complete, so a
// failure or a cancel leaves an earlier log as it was and no partial one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "interaction/UserInteraction.h"
#include "pack/PackOutputs.h"
#include "platform/FileSystem.h"
#include "platform/ReplacementFile.h"

namespace ostrake {

class CPackLog {
public:
    // Asks for the output file, proposing defaultName, and starts its replacement (text mode).
    // When the prompt is cancelled nothing is shown (Cancelled); when the file cannot be
    // made "Could not open file for output: <path>: <reason>" is shown (Failed).
    CPackLog(CUserInteraction& ui, const std::string& defaultName);

    bool IsOpen() const { return m_file != nullptr && m_file->IsOpen(); }
    // Why the log is not open: Cancelled or Failed.
    OperationStatus OpenFailure() const { return m_openFailure; }
    // The output path as chosen.
    const std::string& Path() const { return m_path; }

    // Writes text ("\n" becomes CR LF); a failure is remembered for Finish.
    void Write(const std::string& text);
    // Drops the log (a file at the path stays as it was) and shows the failure text (Failed).
    OperationStatus Abandon(const std::string& failure);
    // Drops the log and shows "Cancelled" (Cancelled).
    OperationStatus Cancel();
    // Tells of a file that the pack model found or read (a texture or link file), which the log
    // must not replace.
    void NotePackFile(const std::string& path);
    // Drops the log and shows a failure (Failed) when the output path names a file of the
    // pack: a mapping or equivalence file directly in folder (whose listing is folderEntries),
    // or a file noted with NotePackFile. True then.
    bool RefuseInput(const std::string& folder, const std::vector<CFolderEntry>& folderEntries);
    // Puts the complete log in place and shows result as a result about the written file
    // (Succeeded), or "Could not write file for output: <path>: <reason>" (Failed) when any of
    // it could not be written.
    OperationStatus Finish(const std::string& result);

private:
    CUserInteraction& m_ui;
    std::string m_path;
    std::unique_ptr<CPackOutputs> m_outputs;  // the rule that keeps the log off the pack
    std::unique_ptr<CReplacementFile> m_file;
    OperationStatus m_openFailure = OperationStatus::Failed;
};

}  // namespace ostrake
