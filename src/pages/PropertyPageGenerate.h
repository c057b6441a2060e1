// CPropertyPageGenerate: the Generate page: a Capture folder and the Run button.
#pragma once

#include <string>

#include "pages/PropertyPageBase.h"

namespace ostrake {

class CPropertyPageGenerate : public CPropertyPageBase {
    Q_OBJECT

public:
    explicit CPropertyPageGenerate(CPageDialogs& dialogs, QWidget* parent = nullptr);

    std::string m_captureFolder;

    void OnRun();
    bool OnUpdateRun() const;

protected:
    void UpdateDialogControls() override;

private:
    QPushButton* m_pRun;
};

}  // namespace ostrake
