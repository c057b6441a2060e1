#include "pages/PropertyPageBase.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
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

// The longest path Linux takes (PATH_MAX), and the longest text an edit field holds.
constexpr int kMaxPathLength = 4096;
constexpr int kMaxListLength = 32767;

// Where the pickers of a field last were.
QString BrowsedKey(const QString& settingsKey) {
    return QStringLiteral("browsed/") + settingsKey;
}

// Where the Save dialog of a page last saved a file.
QString SavedKey(const QString& caption) {
    return QStringLiteral("saved/") + caption;
}

// Passes everything on to the window's interaction and keeps the result shown.
class CResultUi : public CForwardingUi {
public:
    using CForwardingUi::CForwardingUi;
    void ShowResult(const std::string& text, const std::string& writtenPath) override {
        m_text = text;
        m_writtenPath = writtenPath;
        CForwardingUi::ShowResult(text, writtenPath);
    }

    std::string m_text;
    std::string m_writtenPath;
};

// The folder that holds path (a file or a folder), without touching the disk.
std::string HoldingFolder(const std::string& path) {
    if (path.empty()) {
        return "";
    }
    return ToPathText(QFileInfo(QDir::cleanPath(FromPathText(path))).absolutePath());
}

}  // namespace

CPropertyPageBase::CPropertyPageBase(CPageDialogs& dialogs, const QString& caption,
                                     const QString& groupText, QWidget* parent)
    : QWidget(parent),
      m_dialogs(dialogs),
      m_caption(caption),
      m_pGroup(new QGroupBox(groupText, this)),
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

std::string CPropertyPageBase::ChooseOutputFile(const std::string& defaultName) {
    const QString saved =
        QSettings(kSettingsOwner, kSettingsOwner).value(SavedKey(m_caption)).toString();
    const std::string chosen = m_dialogs.ChooseOutputFile(
        this, defaultName, saved.isEmpty() ? m_outputFolder : ToPathText(saved));
    m_lastChosen = chosen;
    return chosen;
}

QString CPropertyPageBase::SettingsGroup() const {
    return QStringLiteral("results/") + m_caption + QLatin1Char('/');
}

std::string CPropertyPageBase::InputText() const {
    std::string text;
    for (const CFieldRow& row : m_rows) {
        text += *row.pField;
        text += '\n';
    }
    return text;
}

bool CPropertyPageBase::LastResultIsCurrent() const {
    return !m_lastResult.empty() && !m_bRunFailedSince && m_lastInput == InputText();
}

void CPropertyPageBase::LoadLastResult() {
    const QSettings settings(kSettingsOwner, kSettingsOwner);
    const QString group = SettingsGroup();
    m_lastResult = settings.value(group + QStringLiteral("text")).toString().toStdString();
    m_lastWritten = ToPathText(settings.value(group + QStringLiteral("written")).toString());
    m_lastInput = ToPathText(settings.value(group + QStringLiteral("input")).toString());
    ShowLastResult();
}

void CPropertyPageBase::ShowLastResult() {
    if (m_lastResult.empty()) {
        m_pLastResult->clear();
        m_pLastResult->hide();
    } else {
        const QString text = QString::fromStdString(m_lastResult);
        m_pLastResult->setText(LastResultIsCurrent() ? QStringLiteral("Last run: ") + text
                                                     : QStringLiteral("Earlier run: ") + text);
        m_pLastResult->setToolTip(FromPathText(m_lastWritten));
        m_pLastResult->show();
    }
    OnLastResultChanged();
}

void CPropertyPageBase::LoadFields() {
    const QSettings settings(kSettingsOwner, kSettingsOwner);
    for (const CFieldRow& row : m_rows) {
        if (!settings.contains(row.settingsKey)) {
            continue;
        }
        // A text longer than a path (or than the field holds, for a list) is no remembered
        // input: cut, it would name another file.
        const QString text = settings.value(row.settingsKey).toString();
        const int longest = row.kind == FieldKind::SeveralFiles ? kMaxListLength : kMaxPathLength;
        if (text.size() <= longest) {
            *row.pField = ToPathText(text);
        }
    }
    UpdateData(false);
    LoadLastResult();
}

void CPropertyPageBase::SaveFields() const {
    for (const CFieldRow& row : m_rows) {
        Remember(row.settingsKey, *row.pField);
    }
}

void CPropertyPageBase::Remember(const QString& key, const std::string& text) {
    QSettings settings(kSettingsOwner, kSettingsOwner);
    settings.setValue(key, FromPathText(text));
}

QLineEdit* CPropertyPageBase::FirstField() const {
    return m_rows.empty() ? nullptr : m_rows.front().pEdit;
}

QPushButton* CPropertyPageBase::AddFieldRow(const QString& label, const QString& objectName,
                                            std::string& field, const QString& settingsKey,
                                            FieldKind kind, const QString& browseName,
                                            const QStringList& nameFilters) {
    const int row = m_pRows->rowCount();
    auto* pLabel = new QLabel(label, m_pGroup);
    pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* pEdit = new QLineEdit(FromPathText(field), m_pGroup);
    pEdit->setObjectName(objectName);
    pEdit->setMinimumWidth(pEdit->fontMetrics().averageCharWidth() * 44);
    AcceptPathDrops(*pEdit, kind == FieldKind::SeveralFiles);
    pLabel->setBuddy(pEdit);
    // Alt+B browses for the first row, Alt+R for the second.
    auto* pBrowse = new QPushButton(
        m_rows.empty() ? QStringLiteral("&Browse") : QStringLiteral("B&rowse"), m_pGroup);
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

    m_rows.push_back({pEdit, &field, settingsKey, kind, nameFilters});
    connect(pEdit, &QLineEdit::textChanged, this, &CPropertyPageBase::OnTextChanged);
    connect(pEdit, &QLineEdit::returnPressed, this, &CPropertyPageBase::OnReturnPressed);
    connect(pBrowse, &QPushButton::clicked, this, [this, &field] { OnBrowse(field); });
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
    m_pAction = pButton;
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
    const std::string& input, const std::function<OperationStatus(CUserInteraction&)>& operation) {
    SaveFields();
    m_outputFolder = HoldingFolder(input);
    m_lastChosen.clear();
    OperationStatus status = OperationStatus::Failed;
    std::string text;
    std::string written;
    {
        CPageInteraction interaction(*this, m_progressDelay);
        CResultUi ui(interaction);
        status = operation(ui);
        text = ui.m_text;
        written = ui.m_writtenPath;
    }
    // A result of an earlier run stays, but no longer as the outcome of these fields.
    m_bRunFailedSince = status != OperationStatus::Succeeded;
    if (status == OperationStatus::Succeeded && !m_lastChosen.empty()) {
        // Only where a file was saved: a refused output is no place to go back to.
        Remember(SavedKey(m_caption), HoldingFolder(m_lastChosen));
    }
    if (status == OperationStatus::Succeeded && !text.empty()) {
        m_lastResult = text;
        m_lastWritten = written;
        m_lastInput = InputText();
        QSettings settings(kSettingsOwner, kSettingsOwner);
        const QString group = SettingsGroup();
        settings.setValue(group + QStringLiteral("text"), QString::fromStdString(m_lastResult));
        settings.setValue(group + QStringLiteral("written"), FromPathText(m_lastWritten));
        settings.setValue(group + QStringLiteral("input"), FromPathText(m_lastInput));
    }
    ShowLastResult();
    return status;
}

void CPropertyPageBase::OnBrowse(std::string& field) {
    const auto row = std::find_if(m_rows.begin(), m_rows.end(),
                                  [&field](const CFieldRow& r) { return r.pField == &field; });
    if (row == m_rows.end()) {
        return;
    }
    const QString browsedKey = BrowsedKey(row->settingsKey);
    std::string start;
    if (!field.empty()) {
        start = row->kind == FieldKind::Folder ? field : HoldingFolder(SplitPathList(field)[0]);
    } else {
        start = ToPathText(QSettings(kSettingsOwner, kSettingsOwner).value(browsedKey).toString());
    }

    std::string browsed;  // the folder the picker ended in
    if (row->kind == FieldKind::Folder) {
        if (!m_dialogs.ChooseFolder(this, start, field)) {
            return;
        }
        browsed = field;
    } else {
        std::vector<std::string> files;
        if (!m_dialogs.ChooseOpenFiles(this, row->nameFilters, start,
                                       row->kind == FieldKind::SeveralFiles, files) ||
            files.empty()) {
            return;
        }
        field = ToPathText(JoinPathList(files));
        browsed = HoldingFolder(files[0]);
    }
    Remember(browsedKey, browsed);
    UpdateData(false);
}

void CPropertyPageBase::OnTextChanged() {
    if (m_bSettingEdits) {
        return;
    }
    UpdateData(true);
    UpdateDialogControls();
    ShowLastResult();
}

void CPropertyPageBase::OnReturnPressed() {
    if (m_pAction != nullptr && m_pAction->isEnabled()) {
        m_pAction->click();
    }
}

}  // namespace ostrake
