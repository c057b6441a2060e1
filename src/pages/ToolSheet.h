// CToolSheet: the tool's one window, "Ostrake v1.07": the six pages as tabs (Capture first)
// over OK and Cancel, both of which simply close it, and About. Enter and Escape never close
// it: Enter in a field presses the page's action button instead. Its place, size and page are
// remembered when it closes and come back, on a screen that is there, in the next one.
#pragma once

#include <QDialog>

class QDialogButtonBox;
class QKeyEvent;
class QTabWidget;

namespace ostrake {

class CPageDialogs;
class CPropertyPageBase;

class CToolSheet : public QDialog {
    Q_OBJECT

public:
    explicit CToolSheet(CPageDialogs& dialogs, QWidget* parent = nullptr);

    QTabWidget* Tabs() const { return m_pTabs; }
    QDialogButtonBox* Buttons() const { return m_pButtons; }

    // The project's documentation, linked from About.
    static const char* const kDocumentationUrl;
    // The About box's text: version, licence and the documentation's link.
    static QString AboutText();

    // Remembers the current page's fields, the window's geometry and page as the sheet closes.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;

private:
    // The page left remembers its fields and the page shown takes the remembered ones, so that
    // pages sharing a field, and a capture offering its root to Generate, show the latest.
    void OnPageChanged(int index);
    void OnHelp();

    QTabWidget* m_pTabs;
    QDialogButtonBox* m_pButtons;
    CPropertyPageBase* m_pShownPage = nullptr;
    bool m_bShown = false;
};

}  // namespace ostrake
