// CPropertyPageCheck: the Check page: a Textures folder and the Check button.
#pragma once

#include <string>

#include "pages/PropertyPageBase.h"

namespace ostrake {

class CPropertyPageCheck : public CPropertyPageBase {
    Q_OBJECT

public:
    explicit CPropertyPageCheck(CPageDialogs& dialogs, QWidget* parent = nullptr);

    // The texts of the edit fields, copied on every edit, so current whenever a handler runs.
    std::string m_texturesFolder;

    void OnCheck();
    bool OnUpdateCheck() const;

protected:
    void UpdateDialogControls() override;

private:
    QPushButton* m_pCheck;
};

}  // namespace ostrake
