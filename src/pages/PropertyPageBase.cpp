#include "pages/PropertyPageBase.h"

#include <algorithm>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "pages/PageDialogs.h"
#include "pages/PageInteraction.h"
#include "pages/PathText.h"

namespace ostrake {

namespace {

// The columns of a field row; the action button lies under the edit fields.
constexpr int kLabelColumn = 0;
constexpr int kEditColumn = 1;
constexpr int kBrowseColumn = 2;

}  // namespace

CPropertyPageBase::CPropertyPageBase(CPageDialogs& dialogs, const QString& caption,
                                     const QString& groupText, QWidget* parent)
    : QWidget(parent),
      m_dialogs(dialogs),
      m_caption(caption),
      m_pGroup(new QGroupBox(groupText, this)),
      m_pRows(new QGridLayout(m_pGroup)) {
    auto* pPageLayout = new QVBoxLayout(this);
    pPageLayout->addWidget(m_pGroup);
    pPageLayout->addStretch(1);
    m_pRows->setColumnStretch(kEditColumn, 1);
}

int CPropertyPageBase::LabelColumnWidth() const {
    int width = 0;
    for (int row = 0; row < m_pRows->rowCount(); ++row) {
        if (const QLayoutItem* pItem = m_pRows->itemAtPosition(row, kLabelColumn)) {
            width = std::max(width, pItem->sizeHint().width());
        }
    }
    return width;
}

void CPropertyPageBase::SetLabelColumnWidth(int width) {
    m_pRows->setColumnMinimumWidth(kLabelColumn, width);
}

bool CPropertyPageBase::ChooseFolder(std::string& folder) {
    return m_dialogs.ChooseFolder(this, folder);
}

std::string CPropertyPageBase::ChooseOutputFile(const std::string& defaultName) {
    return m_dialogs.ChooseOutputFile(this, defaultName);
}

QPushButton* CPropertyPageBase::AddFieldRow(const QString& label, const QString& objectName,
                                            std::string& field, const QString& browseName) {
    const int row = m_pRows->rowCount();
    auto* pLabel = new QLabel(label, m_pGroup);
    pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* pEdit = new QLineEdit(FromPathText(field), m_pGroup);
    pEdit->setObjectName(objectName);
    pEdit->setMinimumWidth(pEdit->fontMetrics().averageCharWidth() * 44);
    pLabel->setBuddy(pEdit);
    auto* pBrowse = new QPushButton(QStringLiteral("Browse"), m_pGroup);
    pBrowse->setObjectName(browseName.isEmpty()
                               ? QStringLiteral("browse") + objectName.left(1).toUpper() +
                                     objectName.mid(1)
                               : browseName);
    m_pRows->addWidget(pLabel, row, kLabelColumn);
    m_pRows->addWidget(pEdit, row, kEditColumn);
    m_pRows->addWidget(pBrowse, row, kBrowseColumn);

    if (m_pLastInTabOrder != nullptr) {
        QWidget::setTabOrder(m_pLastInTabOrder, pEdit);
    }
    QWidget::setTabOrder(pEdit, pBrowse);
    m_pLastInTabOrder = pBrowse;

    m_rows.push_back({pEdit, &field});
    connect(pEdit, &QLineEdit::textChanged, this, &CPropertyPageBase::OnTextChanged);
    return pBrowse;
}

QPushButton* CPropertyPageBase::AddActionButton(const QString& caption, const QString& objectName) {
    auto* pButton = new QPushButton(caption, m_pGroup);
    pButton->setObjectName(objectName);
    pButton->setEnabled(false);
    auto* pButtonRow = new QHBoxLayout();
    pButtonRow->addStretch(1);
    pButtonRow->addWidget(pButton);
    pButtonRow->addStretch(1);
    m_pRows->addLayout(pButtonRow, m_pRows->rowCount(), kEditColumn);
    if (m_pLastInTabOrder != nullptr) {
        QWidget::setTabOrder(m_pLastInTabOrder, pButton);
    }
    m_pLastInTabOrder = pButton;
    return pButton;
}

void CPropertyPageBase::UpdateData(bool saveAndValidate) {
    if (saveAndValidate) {
        for (const CFieldRow& row : m_rows) {
            *row.pField = ToPathText(row.pEdit->text());
        }
        return;
    }
    // Each setText reports a text change; the fields must not be read back from edits that
    // have not been set yet.
    m_bSettingEdits = true;
    for (const CFieldRow& row : m_rows) {
        row.pEdit->setText(FromPathText(*row.pField));
    }
    m_bSettingEdits = false;
    UpdateDialogControls();
}

OperationStatus CPropertyPageBase::RunOperation(
    const std::function<OperationStatus(CUserInteraction&)>& operation) {
    CPageInteraction interaction(*this);
    return operation(interaction);
}

void CPropertyPageBase::OnBrowseFolder(std::string& folder) {
    if (ChooseFolder(folder)) {
        UpdateData(false);
    }
}

void CPropertyPageBase::OnTextChanged() {
    if (m_bSettingEdits) {
        return;
    }
    UpdateData(true);
    UpdateDialogControls();
}

}  // namespace ostrake
