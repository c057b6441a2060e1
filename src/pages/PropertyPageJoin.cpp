#include "pages/PropertyPageJoin.h"

#include <QPushButton>

#include "equiv/JoinOperation.h"
#include "pages/PageDialogs.h"

namespace ostrake {

CPropertyPageJoin::CPropertyPageJoin(CPageDialogs& dialogs, QWidget* parent)
    : CPropertyPageBase(dialogs, QStringLiteral("Join"),
                        QStringLiteral("Join two equivalence files"), parent) {
    QPushButton* pBrowse1 =
        AddFieldRow(QStringLiteral("File 1:"), QStringLiteral("file1"), m_file1);
    QPushButton* pBrowse2 =
        AddFieldRow(QStringLiteral("File 2:"), QStringLiteral("file2"), m_file2);
    m_pJoin = AddActionButton(QStringLiteral("Join"), QStringLiteral("join"));
    connect(pBrowse1, &QPushButton::clicked, this, [this] { OnBrowseFile1(); });
    connect(pBrowse2, &QPushButton::clicked, this, [this] { OnBrowseFile2(); });
    connect(m_pJoin, &QPushButton::clicked, this, [this] { OnJoin(); });
}

void CPropertyPageJoin::OnBrowseFile1() {
    BrowseFile(m_file1);
}

void CPropertyPageJoin::OnBrowseFile2() {
    BrowseFile(m_file2);
}

void CPropertyPageJoin::BrowseFile(std::string& file) {
    if (Dialogs().ChooseOpenFile(this, QStringList(), file)) {
        UpdateData(false);
    }
}

void CPropertyPageJoin::OnJoin() {
    RunOperation([this](CUserInteraction& ui) { return RunJoin(m_file1, m_file2, ui); });
}

bool CPropertyPageJoin::OnUpdateJoin() const {
    return !m_file1.empty() && !m_file2.empty();
}

void CPropertyPageJoin::UpdateDialogControls() {
    m_pJoin->setEnabled(OnUpdateJoin());
}

}  // namespace ostrake
