#include "pages/ToolSheet.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "pages/PropertyPageCapture.h"
#include "pages/PropertyPageCheck.h"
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
        new CPropertyPageJoin(dialogs, m_pTabs), new CPropertyPageCheck(dialogs, m_pTabs),
        new CPropertyPageList(dialogs, m_pTabs)};
    int labelWidth = 0;
    for (CPropertyPageBase* pPage : pages) {
        m_pTabs->addTab(pPage, pPage->Caption());
        labelWidth = std::max(labelWidth, pPage->LabelColumnWidth());
    }
    for (CPropertyPageBase* pPage : pages) {
        pPage->SetLabelColumnWidth(labelWidth);
    }
    m_pTabs->setCurrentIndex(0);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pTabs);
    pLayout->addWidget(m_pButtons);
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

}  // namespace ostrake
