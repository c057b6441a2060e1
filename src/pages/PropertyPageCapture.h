// CPropertyPageCapture: the Capture page: one or more level files and a capture folder, and the
// Capture button.
#pragma once

#include <string>

#include "pages/PropertyPageBase.h"

namespace ostrake {

class CPropertyPageCapture : public CPropertyPageBase {
    Q_OBJECT

public:
    explicit CPropertyPageCapture(CPageDialogs& dialogs, QWidget* parent = nullptr);

    // The texts of the edit fields, copied on every edit, so current whenever a handler runs.
    // m_levelFile is one path or a list of several (PathField.h), captured in their order.
    std::string m_captureFolder;
    std::string m_levelFile;

    void OnBrowseLevelFile();
    // Captures the level files into the capture folder; once that succeeded, Generate's field
    // offers the capture root it made.
    void OnCapture();
    bool OnUpdateCapture() const;

protected:
    void UpdateDialogControls() override;

private:
    QPushButton* m_pCapture;
};

}  // namespace ostrake
