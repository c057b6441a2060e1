// CToolSheet: the tool's one window, "Ostrake v1.07": the five pages as tabs (Capture first)
// over OK and Cancel, both of which simply close it.
#pragma once

#include <QDialog>

class QDialogButtonBox;
class QTabWidget;

namespace ostrake {

class CPageDialogs;

class CToolSheet : public QDialog {
    Q_OBJECT

public:
    explicit CToolSheet(CPageDialogs& dialogs, QWidget* parent = nullptr);

    QTabWidget* Tabs() const { return m_pTabs; }
    QDialogButtonBox* Buttons() const { return m_pButtons; }

private:
    QTabWidget* m_pTabs;
    QDialogButtonBox* m_pButtons;
};

}  // namespace ostrake
