// The dialogs that the tool pages open: the folder and file pickers, the output-file prompt and
// the message box. The window uses CQtPageDialogs; tests put their own in place.
#pragma once

#include <string>

#include <QStringList>

class QWidget;

namespace ostrake {

class CPageDialogs {
public:
    virtual ~CPageDialogs() = default;

    // Folder picker titled "Select a Directory". On confirmation writes the chosen folder into
    // folder and returns true; on cancel returns false and leaves folder unchanged.
    virtual bool ChooseFolder(QWidget* parent, std::string& folder) = 0;

    // Open-file picker offering nameFilters (none: every file is shown). On confirmation writes
    // the chosen path into file and returns true; on cancel returns false and leaves file
    // unchanged.
    virtual bool ChooseOpenFile(QWidget* parent, const QStringList& nameFilters,
                                std::string& file) = 0;

    // Save dialog proposing defaultName, with default extension ".txt", asking before an
    // existing file is replaced. Returns the full path, or "" when cancelled.
    virtual std::string ChooseOutputFile(QWidget* parent, const std::string& defaultName) = 0;

    // Modal message box: warning icon, OK button, the application name as its title.
    virtual void ShowMessage(QWidget* parent, const std::string& text) = 0;
};

}  // namespace ostrake
