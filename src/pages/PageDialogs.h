// The dialogs that the tool pages open: the folder and file pickers, the output-file prompt and
// the message box. The window uses CQtPageDialogs; tests put their own in place.
#pragma once

#include <string>
#include <vector>

#include <QStringList>

#include "interaction/UserInteraction.h"

class QWidget;

namespace ostrake {

// The title of the window's message boxes and progress dialogs.
inline constexpr char kMessageTitle[] = "Ostrake";

class CPageDialogs {
public:
    virtual ~CPageDialogs() = default;

    // Folder picker titled "Select a Directory", opened in startFolder ("" : wherever the
    // dialog likes). On confirmation writes the chosen folder into folder and returns true; on
    // cancel returns false and leaves folder unchanged.
    virtual bool ChooseFolder(QWidget* parent, const std::string& startFolder,
                              std::string& folder) = 0;

    // Open-file picker offering nameFilters (none: every file is shown), opened in startFolder.
    // With several, the person may choose more than one file. On confirmation writes the chosen
    // paths, in the order the dialog gives them, into files and returns true; on cancel returns
    // false and leaves files unchanged.
    virtual bool ChooseOpenFiles(QWidget* parent, const QStringList& nameFilters,
                                 const std::string& startFolder, bool several,
                                 std::vector<std::string>& files) = 0;

    // Save dialog opened in startFolder proposing defaultName, with default extension ".txt",
    // asking before an existing file is replaced. Returns the full path, or "" when cancelled.
    virtual std::string ChooseOutputFile(QWidget* parent, const std::string& defaultName,
                                         const std::string& startFolder) = 0;

    // Modal question box titled kMessageTitle showing text, with a button for each choice and
    // Cancel. Returns the index of the choice pressed, or -1 for Cancel (or the close box).
    virtual int Ask(QWidget* parent, const std::string& text,
                    const std::vector<std::string>& choices) = 0;

    // Modal message box titled kMessageTitle: the information icon for a Result, the warning
    // icon for a Failure, and an OK button; a path in the text stays on one line where it fits.
    // A non-empty writtenPath (a file or folder the operation wrote) adds buttons that open it
    // and the folder that holds it; when nothing opens it, a failure says so.
    virtual void ShowMessage(QWidget* parent, const std::string& text, MessageKind kind,
                             const std::string& writtenPath) = 0;
};

}  // namespace ostrake
