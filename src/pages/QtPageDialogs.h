// The pickers, the output-file prompt and the message box of the window, made with Qt's
// dialogs.
#pragma once

#include <functional>

#include <QUrl>

#include "pages/PageDialogs.h"

namespace ostrake {

// Every picker is Qt's own file dialog rather than the desktop's: its name filters match
// without regard to case on every platform, so "*.phd" also shows LEVEL1.PHD (the GTK dialog
// matches case-sensitively).
class CQtPageDialogs : public CPageDialogs {
public:
    bool ChooseFolder(QWidget* parent, const std::string& startFolder,
                      std::string& folder) override;
    bool ChooseOpenFiles(QWidget* parent, const QStringList& nameFilters,
                         const std::string& startFolder, bool several,
                         std::vector<std::string>& files) override;
    std::string ChooseOutputFile(QWidget* parent, const std::string& defaultName,
                                 const std::string& startFolder) override;
    int Ask(QWidget* parent, const std::string& text,
            const std::vector<std::string>& choices) override;
    void ShowMessage(QWidget* parent, const std::string& text, MessageKind kind,
                     const std::string& writtenPath) override;

    // How the message box's open buttons open a file or folder: the desktop's handler for it
    // by default; tests put a recorder in place.
    std::function<bool(const QUrl&)> m_openUrl;
};

}  // namespace ostrake
