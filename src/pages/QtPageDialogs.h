// The pickers, the output-file prompt and the message box of the window, made with Qt's
// dialogs.
#pragma once

#include "pages/PageDialogs.h"

namespace ostrake {

// Every picker is Qt's own file dialog rather than the desktop's: its name filters match
// without regard to case on every platform, so "*.phd" also shows LEVEL1.PHD (the GTK dialog
// matches case-sensitively).
class CQtPageDialogs : public CPageDialogs {
public:
    bool ChooseFolder(QWidget* parent, std::string& folder) override;
    bool ChooseOpenFile(QWidget* parent, const QStringList& nameFilters,
                        std::string& file) override;
    std::string ChooseOutputFile(QWidget* parent, const std::string& defaultName) override;
    void ShowMessage(QWidget* parent, const std::string& text) override;
};

}  // namespace ostrake
