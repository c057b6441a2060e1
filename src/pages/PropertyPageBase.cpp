/*
 * Builds a page from its model's layout and carries values both ways between the edits and the
 * model. Typing and drops reach the model through OnTextChanged; loading, browsing and running
 * change the model first and then redraw the edits with ShowFields. A flag shared by ShowFields
 * and OnTextChanged stops that redraw from feeding back into the model. An action runs in
 * RunAction on the calling thread, with a CPageInteraction that lives just as long as the run.
 */
#include "pages/PropertyPageBase.h"

#include <algorithm>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "pages/PageDialogs.h"
#include "pages/PageInteraction.h"
#include "pages/PathField.h"
#include "pages/PathText.h"

namespace ostrake {

namespace {

// The columns of a field row; the action button lies under the edit fields.
constexpr int kLabelColumn = 0;
constexpr int kEditColumn = 1;
constexpr int kBrowseColumn = 2;

// The settings file: ostrake/ostrake.conf in the user's configuration folder on Linux.
const QString kSettingsOwner = QStringLiteral("ostrake");

// For captions, labels, names and settings keys; paths go through FromPathText, which uses the
// file name encoding.
QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// A missing key returns false and leaves value as it was, so a caller can preset a default. The
// conversion is the reverse of the one in Set.
bool CQtSettingsStore::Get(const std::string& key, std::string& value) const {
    const QSettings settings(kSettingsOwner, kSettingsOwner);
    const QString qKey = FromUtf8(key);
    if (!settings.contains(qKey)) {
        return false;
    }
    value = ToPathText(settings.value(qKey).toString());
    return true;
}

void CQtSettingsStore::Set(const std::string& key, const std::string& value) {
    // A QSettings object is made for each call; objects for the same file in one process share
    // their values, so a page can read what another has just set.
    QSettings settings(kSettingsOwner, kSettingsOwner);
    settings.setValue(FromUtf8(key), FromPathText(value));
}

// Members are initialized in the order the class declares them, and this list depends on it: the
// model takes m_settings, the group box takes its title from the model, and the grid is laid out
// in the group box. Keep that order when moving declarations.
CPropertyPageBase::CPropertyPageBase(PageKind kind, CPageDialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      m_dialogs(dialogs),
      m_model(kind, m_settings),
      m_pGroup(new QGroupBox(FromUtf8(m_model.Layout().groupText), this)),
      m_pRows(new QGridLayout(m_pGroup)),
      m_progressDelay(CPageInteraction::kProgressDelay) {
    auto* pPageLayout = new QVBoxLayout(this);
    pPageLayout->addWidget(m_pGroup);
    m_pLastResultRow = new QHBoxLayout;
    m_pLastResult = new QLabel(this);
    m_pLastResult->setObjectName(QStringLiteral("lastResult"));
    m_pLastResult->setWordWrap(true);
    m_pLastResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pLastResult->hide();
    m_pLastResultRow->addWidget(m_pLastResult, 1);
    pPageLayout->addLayout(m_pLastResultRow);
    pPageLayout->addStretch(1);
    m_pRows->setColumnStretch(kEditColumn, 1);
    // The order of the steps matters: each row is appended below the last, the action button goes
    // under them and ends the tab order, and LoadFields comes last because it uses the edits, the
    // button and the result label.
    for (std::size_t i = 0; i < m_model.FieldCount(); ++i) {
        AddFieldRow(i);
    }
    AddActionButton();
    LoadFields();
}

QString CPropertyPageBase::Caption() const {
    return FromUtf8(m_model.Layout().caption);
}

int CPropertyPageBase::LabelColumnWidth() const {
    int width = 0;
    for (int row = 0; row < m_pRows->rowCount(); ++row) {
        // Measures the label's own size hint, not the column, so a width set earlier by
        // SetLabelColumnWidth does not affect the result. Rows without a label, such as the
        // button's, have no item here.
        if (const QLayoutItem* pItem = m_pRows->itemAtPosition(row, kLabelColumn)) {
            width = std::max(width, pItem->sizeHint().width());
        }
    }
    return width;
}

void CPropertyPageBase::SetLabelColumnWidth(int width) {
    m_pRows->setColumnMinimumWidth(kLabelColumn, width);
}

std::string CPropertyPageBase::ChooseOutputFile(const std::string& defaultName) {
    // Reached during a run through CPageInteraction::ChooseOutputFile, which first closes the
    // progress dialog and sets the arrow cursor.
    return m_dialogs.ChooseOutputFile(this, defaultName, m_model.OutputStart());
}

void CPropertyPageBase::LoadFields() {
    m_model.LoadFields();
    ShowFields();
    ShowLastResult();
}

void CPropertyPageBase::SaveFields() const {
    m_model.SaveFields();
}

QLineEdit* CPropertyPageBase::FirstField() const {
    // Null on a page whose layout has no fields.
    return m_edits.empty() ? nullptr : m_edits.front();
}

// Must be called with rising indexes from 0: the edit is appended to m_edits, and its position
// there is used as the model's field index.
void CPropertyPageBase::AddFieldRow(std::size_t index) {
    const CFieldLayout& field = m_model.Layout().fields[index];
    const int row = m_pRows->rowCount();
    auto* pLabel = new QLabel(FromUtf8(field.label), m_pGroup);
    pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* pEdit = new QLineEdit(m_pGroup);
    pEdit->setObjectName(FromUtf8(field.name));
    pEdit->setMinimumWidth(pEdit->fontMetrics().averageCharWidth() * 44);
    AcceptPathDrops(*pEdit, field.kind == FieldKind::SeveralFiles);
    pLabel->setBuddy(pEdit);
    // Alt+B browses for the first row, Alt+R for the second.
    auto* pBrowse = new QPushButton(
        index == 0 ? QStringLiteral("&Browse") : QStringLiteral("B&rowse"), m_pGroup);
    pBrowse->setObjectName(FromUtf8(field.browseName));
    m_pRows->addWidget(pLabel, row, kLabelColumn);
    m_pRows->addWidget(pEdit, row, kEditColumn);
    m_pRows->addWidget(pBrowse, row, kBrowseColumn);

    // Links the new edit after the previous row's Browse button, so Tab goes edit, Browse, next
    // edit, Browse and finally the action button.
    if (m_pLastInTabOrder != nullptr) {
        QWidget::setTabOrder(m_pLastInTabOrder, pEdit);
    }
    QWidget::setTabOrder(pEdit, pBrowse);
    m_pLastInTabOrder = pBrowse;

    m_edits.push_back(pEdit);
    connect(pEdit, &QLineEdit::textChanged, this, &CPropertyPageBase::OnTextChanged);
    connect(pEdit, &QLineEdit::returnPressed, this, &CPropertyPageBase::OnReturnPressed);
    connect(pBrowse, &QPushButton::clicked, this, [this, index] { OnBrowse(index); });
}

void CPropertyPageBase::AddActionButton() {
    auto* pButton = new QPushButton(FromUtf8(m_model.Layout().actionCaption), m_pGroup);
    pButton->setObjectName(FromUtf8(m_model.Layout().actionName));
    // Disabled until ShowFields first applies the model's rule.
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
    m_pAction = pButton;
    connect(pButton, &QPushButton::clicked, this, [this] { OnAction(); });
}

void CPropertyPageBase::ShowFields() {
    // Each setText reports a text change; the model must not take fields from edits that have
    // not been set yet.
    m_bSettingEdits = true;
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        m_edits[i]->setText(FromPathText(m_model.Field(i)));
    }
    m_bSettingEdits = false;
    // OnTextChanged returned early for the edits set above, so its enable step is made up for
    // here.
    m_pAction->setEnabled(m_model.CanRun());
}

void CPropertyPageBase::ShowLastResult() {
    const std::string line = m_model.LastResultLine();
    if (line.empty()) {
        m_pLastResult->clear();
        m_pLastResult->hide();
    } else {
        m_pLastResult->setText(FromUtf8(line));
        m_pLastResult->setToolTip(FromPathText(m_model.LastWrittenPath()));
        m_pLastResult->show();
    }
    // The constructor gets here too, through LoadFields, when a derived class's override is not
    // yet in force. A page that overrides the hook has to set its own starting state.
    OnLastResultChanged();
}

OperationStatus CPropertyPageBase::RunAction() {
    const bool prepared = m_model.PrepareRun(
        [this](const std::string& text, const std::vector<std::string>& choices) {
            return m_dialogs.Ask(this, text, choices);
        });
    // Shown before the result is looked at, so the edits match whatever PrepareRun left in the
    // model even when the run is called off.
    ShowFields();
    if (!prepared) {
        return OperationStatus::Cancelled;
    }
    OperationStatus status = OperationStatus::Failed;
    {
        // The inner block ends the interaction before the fields are redrawn: its destructor
        // closes the progress dialog and restores the cursor.
        CPageInteraction interaction(*this, m_progressDelay);
        status = m_model.Run(interaction);
    }
    ShowFields();
    ShowLastResult();
    return status;
}

void CPropertyPageBase::OnBrowse(std::size_t index) {
    const CFieldLayout& field = m_model.Layout().fields[index];
    const std::string start = m_model.BrowseStart(index);
    std::vector<std::string> chosen;
    if (field.kind == FieldKind::Folder) {
        // Starts as the current field value; a cancelled picker leaves it alone, and the return
        // below then skips the model.
        std::string folder = m_model.Field(index);
        if (!m_dialogs.ChooseFolder(this, start, folder)) {
            return;
        }
        chosen.push_back(folder);
    } else {
        QStringList filters;
        for (const std::string& filter : field.nameFilters) {
            filters.append(FromUtf8(filter));
        }
        if (!m_dialogs.ChooseOpenFiles(this, filters, start, field.kind == FieldKind::SeveralFiles,
                                       chosen) ||
            chosen.empty()) {
            return;
        }
    }
    // The model takes the choice and may hold more than one changed field afterwards, so the whole
    // page is redrawn and not just this edit.
    m_model.Browsed(index, chosen);
    ShowFields();
    ShowLastResult();
}

void CPropertyPageBase::OnTextChanged() {
    if (m_bSettingEdits) {
        return;
    }
    // Copies all the edits, not just the one that changed, which is why this must not run while
    // ShowFields has set only some of them.
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        m_model.SetField(i, ToPathText(m_edits[i]->text()));
    }
    m_pAction->setEnabled(m_model.CanRun());
    ShowLastResult();
}

void CPropertyPageBase::OnReturnPressed() {
    // Enter follows the button's enable rule and goes through click(), so it takes the same path
    // to OnAction as the mouse. The null test covers the time before AddActionButton, when the
    // edits are already connected.
    if (m_pAction != nullptr && m_pAction->isEnabled()) {
        m_pAction->click();
    }
}

}  // namespace ostrake
