// CPropertyPageCapture: the Capture page: a level file and a capture folder, and the Capture
// button.
#pragma once

#include <string>

#include "pages/PropertyPageBase.h"

namespace ostrake {

class CPropertyPageCapture : public CPropertyPageBase {
    Q_OBJECT

public:
    explicit CPropertyPageCapture(CPageDialogs& dialogs, QWidget* parent = nullptr);

    // The texts of the edit fields, copied on every edit, so current whenever a handler runs.
    std::string m_captureFolder;
    std::string m_levelFile;

    void OnBrowseLevelFile();
    void OnCapture();
    bool OnUpdateCapture() const;

protected:
    void UpdateDialogControls() override;

private:
    QPushButton* m_pCapture;
};

}  // namespace ostrake
