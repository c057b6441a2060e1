// CPropertyPageJoin: the Join page: two equivalence files and the Join button.
#pragma once

#include <string>

#include "pages/PropertyPageBase.h"

namespace ostrake {

class CPropertyPageJoin : public CPropertyPageBase {
    Q_OBJECT

public:
    explicit CPropertyPageJoin(CPageDialogs& dialogs, QWidget* parent = nullptr);

    // The texts of the edit fields, copied on every edit, so current whenever a handler runs.
    std::string m_file1;
    std::string m_file2;

    void OnBrowseFile1();
    void OnBrowseFile2();
    void OnJoin();
    bool OnUpdateJoin() const;

protected:
    void UpdateDialogControls() override;

private:
    QPushButton* m_pJoin;
};

}  // namespace ostrake
