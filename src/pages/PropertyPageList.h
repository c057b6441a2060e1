// CPropertyPageList: the List page: a Textures folder and the List button.
#pragma once

#include <string>

#include "pages/PropertyPageBase.h"

namespace ostrake {

class CPropertyPageList : public CPropertyPageBase {
    Q_OBJECT

public:
    explicit CPropertyPageList(CPageDialogs& dialogs, QWidget* parent = nullptr);

    // The texts of the edit fields, copied on every edit, so current whenever a handler runs.
    std::string m_texturesFolder;

    void OnList();
    bool OnUpdateList() const;

protected:
    void UpdateDialogControls() override;

private:
    QPushButton* m_pList;
};

}  // namespace ostrake
