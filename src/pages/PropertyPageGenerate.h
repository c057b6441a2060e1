// CPropertyPageGenerate: the Generate page: a Capture folder and the Run button.
#pragma once

#include <string>

#include "pages/PropertyPageBase.h"

namespace ostrake {

class CPropertyPageGenerate : public CPropertyPageBase {
    Q_OBJECT

public:
    explicit CPropertyPageGenerate(CPageDialogs& dialogs, QWidget* parent = nullptr);

    // Where the capture folder is remembered; a capture offers its capture root there.
    static const QString kCaptureFolderKey;

    // The texts of the edit fields, copied on every edit, so current whenever a handler runs.
    std::string m_captureFolder;

    void OnRun();
    bool OnUpdateRun() const;

protected:
    void UpdateDialogControls() override;

private:
    QPushButton* m_pRun;
};

}  // namespace ostrake
