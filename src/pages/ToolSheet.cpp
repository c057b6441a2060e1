/*
 * Builds the tabbed window from PageLayouts and carries its state from one run to the next through
 * QSettings. The constructor creates the pages, aligns their labels, picks the remembered tab and
 * restores the geometry; the first showEvent then fits the window to the screen. OnPageChanged
 * hands field texts from the page left to the page shown by way of the settings, and done saves
 * the last page, the geometry and the tab index. m_pShownPage tracks whose fields are to be saved
 * next.
 */
#include "pages/ToolSheet.h"

#include <algorithm>
#include <vector>

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "pages/PropertyPageCoverage.h"
#include "pages/WindowFit.h"

namespace ostrake {

namespace {

// Passed as both organization and application name, which on Linux makes the file
// ostrake/ostrake.conf under the configuration folder.
const QString kSettingsOwner = QStringLiteral("ostrake");
const QString kGeometryKey = QStringLiteral("window/geometry");
const QString kPageKey = QStringLiteral("window/page");

}  // namespace

const char* const CToolSheet::kDocumentationUrl = "https://github.com/ostrake/ostrake#readme";

CToolSheet::CToolSheet(CPageDialogs& dialogs, QWidget* parent)
    : QDialog(parent),
      m_pTabs(new QTabWidget(this)),
      m_pButtons(new QDialogButtonBox(
          QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this)) {
    setWindowTitle(QStringLiteral("Ostrake v" OSTRAKE_VERSION));
    std::vector<CPropertyPageBase*> pages;
    for (const CPageLayout& layout : PageLayouts()) {
        if (layout.kind == PageKind::Coverage) {
            pages.push_back(new CPropertyPageCoverage(dialogs, m_pTabs));
        } else {
            pages.push_back(new CPropertyPageBase(layout.kind, dialogs, m_pTabs));
        }
    }
    // Two passes, as the widest label is known only after all pages are measured. With one common
    // width the fields stay in place when the tab changes.
    int labelWidth = 0;
    for (CPropertyPageBase* pPage : pages) {
        m_pTabs->addTab(pPage, pPage->Caption());
        labelWidth = std::max(labelWidth, pPage->LabelColumnWidth());
    }
    for (CPropertyPageBase* pPage : pages) {
        pPage->SetLabelColumnWidth(labelWidth);
    }
    // The page the person left last time, in the window's last place and size.
    const QSettings settings(kSettingsOwner, kSettingsOwner);
    // The stored number may be edited or come from a different set of tabs: with six tabs 9
    // becomes 5 and -1 becomes 0, while text that is no number reads as 0.
    const int page = std::clamp(settings.value(kPageKey, 0).toInt(), 0, m_pTabs->count() - 1);
    m_pTabs->setCurrentIndex(page);
    // Set by hand, since currentChanged is connected further down and so misses this first
    // selection. Tabs were added in the order of pages, so one index serves both.
    m_pShownPage = pages[page];
    pages[page]->FirstField()->setFocus();

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pTabs);
    pLayout->addWidget(m_pButtons);
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pButtons, &QDialogButtonBox::helpRequested, this, &CToolSheet::OnHelp);
    // The dialog's Help button serves as About; keeping its role is what makes it emit
    // helpRequested.
    m_pButtons->button(QDialogButtonBox::Help)->setText(QStringLiteral("&About"));
    m_pButtons->button(QDialogButtonBox::Help)->setObjectName(QStringLiteral("about"));
    connect(m_pTabs, &QTabWidget::currentChanged, this, &CToolSheet::OnPageChanged);

    const QByteArray geometry = settings.value(kGeometryKey).toByteArray();
    if (!geometry.isEmpty()) {
        restoreGeometry(geometry);
    }
}

void CToolSheet::showEvent(QShowEvent* pEvent) {
    QDialog::showEvent(pEvent);
    // First showing only: a window hidden and shown again stays where the person put it.
    if (!m_bShown) {
        m_bShown = true;
        // The screen it was on last time may be gone or smaller now.
        FitWindowToScreen(*this, size());
    }
}

QString CToolSheet::AboutText() {
    return QStringLiteral("<p><b>Ostrake " OSTRAKE_VERSION
                          "</b></p>"
                          "<p>Texture pack tool for Tomb Raider 1: captures level textures, "
                          "makes equivalence files, checks packs and reports their coverage.</p>"
                          "<p>Licence: MIT</p>"
                          "<p>Documentation: <a href=\"%1\">%1</a></p>")
        .arg(QString::fromLatin1(kDocumentationUrl));
}

void CToolSheet::OnHelp() {
    QMessageBox box(QMessageBox::Information, QStringLiteral("About Ostrake"), AboutText(),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("aboutBox"));
    box.setTextFormat(Qt::RichText);
    // Makes the documentation link clickable as well as the text selectable.
    box.setTextInteractionFlags(Qt::TextBrowserInteraction);
    box.exec();
}

// OK and Cancel both arrive here, through accept and reject, so the state is saved whichever is
// used.
void CToolSheet::done(int result) {
    if (m_pShownPage != nullptr) {
        m_pShownPage->SaveFields();
    }
    QSettings settings(kSettingsOwner, kSettingsOwner);
    settings.setValue(kGeometryKey, saveGeometry());
    settings.setValue(kPageKey, m_pTabs->currentIndex());
    QDialog::done(result);
}

void CToolSheet::keyPressEvent(QKeyEvent* pEvent) {
    // QDialog would press OK on Enter and Cancel on Escape, closing the window; a field has
    // already handled Enter, and buttons handle it themselves.
    switch (pEvent->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Escape:
            // Accepted, so that the key does not travel on to a parent widget.
            pEvent->accept();
            return;
        default:
            QDialog::keyPressEvent(pEvent);
    }
}

void CToolSheet::OnPageChanged(int index) {
    auto* pPage = qobject_cast<CPropertyPageBase*>(m_pTabs->widget(index));
    if (pPage == nullptr) {
        return;
    }
    // Saved before the new page loads: Check and List share a settings key, so the reverse order
    // would load the old folder.
    if (m_pShownPage != nullptr && m_pShownPage != pPage) {
        m_pShownPage->SaveFields();
    }
    m_pShownPage = pPage;
    pPage->LoadFields();
    // Arrow keys on the tab bar keep moving between tabs; otherwise focus starts in the
    // page's first field.
    if (!m_pTabs->tabBar()->hasFocus()) {
        pPage->FirstField()->setFocus(Qt::TabFocusReason);
    }
}

}  // namespace ostrake
