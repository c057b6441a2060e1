#include "pages/ToolSheet.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "pages/PropertyPageCapture.h"
#include "pages/PropertyPageCheck.h"
#include "pages/PropertyPageCoverage.h"
#include "pages/PropertyPageGenerate.h"
#include "pages/PropertyPageJoin.h"
#include "pages/PropertyPageList.h"

namespace ostrake {

CToolSheet::CToolSheet(CPageDialogs& dialogs, QWidget* parent)
    : QDialog(parent),
      m_pTabs(new QTabWidget(this)),
      m_pButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle(QStringLiteral("Ostrake v" OSTRAKE_VERSION));
    CPropertyPageBase* const pages[] = {
        new CPropertyPageCapture(dialogs, m_pTabs), new CPropertyPageGenerate(dialogs, m_pTabs),
        new CPropertyPageJoin(dialogs, m_pTabs),    new CPropertyPageCheck(dialogs, m_pTabs),
        new CPropertyPageList(dialogs, m_pTabs),    new CPropertyPageCoverage(dialogs, m_pTabs)};
    int labelWidth = 0;
    for (CPropertyPageBase* pPage : pages) {
        m_pTabs->addTab(pPage, pPage->Caption());
        labelWidth = std::max(labelWidth, pPage->LabelColumnWidth());
    }
    for (CPropertyPageBase* pPage : pages) {
        pPage->SetLabelColumnWidth(labelWidth);
    }
    m_pTabs->setCurrentIndex(0);
    m_pShownPage = pages[0];
    pages[0]->FirstField()->setFocus();

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pTabs);
    pLayout->addWidget(m_pButtons);
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pTabs, &QTabWidget::currentChanged, this, &CToolSheet::OnPageChanged);
}

void CToolSheet::done(int result) {
    if (m_pShownPage != nullptr) {
        m_pShownPage->SaveFields();
    }
    QDialog::done(result);
}

void CToolSheet::keyPressEvent(QKeyEvent* pEvent) {
    // QDialog would press OK on Enter and Cancel on Escape, closing the window; a field has
    // already handled Enter, and buttons handle it themselves.
    switch (pEvent->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Escape:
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
