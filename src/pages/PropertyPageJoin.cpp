/*
 * Joins two equivalence files named in two edit fields. Each field has its own browse handler, and
 * the button calls OnJoin, which passes RunJoin to the base class's RunOperation and drops the
 * status.
 */
#include "pages/PropertyPageJoin.h"

#include <QPushButton>

#include "equiv/JoinOperation.h"

namespace ostrake {

CPropertyPageJoin::CPropertyPageJoin(CPageDialogs& dialogs, QWidget* parent)
    : CPropertyPageBase(dialogs, QStringLiteral("Join"),
                        QStringLiteral("Join two equivalence files"), parent) {
    // Equivalence files have no fixed extension: the pickers show every file.
    AddFieldRow(QStringLiteral("File &1:"), QStringLiteral("file1"), m_file1,
                QStringLiteral("join/file1"), FieldKind::File);
    AddFieldRow(QStringLiteral("File &2:"), QStringLiteral("file2"), m_file2,
                QStringLiteral("join/file2"), FieldKind::File);
    m_pJoin = AddActionButton(QStringLiteral("&Join"), QStringLiteral("join"));
    connect(m_pJoin, &QPushButton::clicked, this, [this] { OnJoin(); });
    LoadFields();
}

void CPropertyPageJoin::OnBrowseFile1() {
    OnBrowse(m_file1);
}

void CPropertyPageJoin::OnBrowseFile2() {
    OnBrowse(m_file2);
}

void CPropertyPageJoin::OnJoin() {
    // The files go to RunJoin in the order of the fields, File 1 first.
    RunOperation(m_file1, [this](CUserInteraction& ui) { return RunJoin(m_file1, m_file2, ui); });
}

bool CPropertyPageJoin::OnUpdateJoin() const {
    // Both fields need a text, but the same path in both is not refused here.
    return !m_file1.empty() && !m_file2.empty();
}

void CPropertyPageJoin::UpdateDialogControls() {
    m_pJoin->setEnabled(OnUpdateJoin());
}

}  // namespace ostrake
