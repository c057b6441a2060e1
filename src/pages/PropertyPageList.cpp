#include "pages/PropertyPageList.h"

#include <QPushButton>

#include "pack/ListOperation.h"

namespace ostrake {

CPropertyPageList::CPropertyPageList(CPageDialogs& dialogs, QWidget* parent)
    : CPropertyPageBase(dialogs, QStringLiteral("List"),
                        QStringLiteral("List the textures contained in a texture pack"), parent) {
    QPushButton* pBrowseFolder =
        AddFieldRow(QStringLiteral("Textures folder:"), QStringLiteral("texturesFolder"),
                    m_texturesFolder, QStringLiteral("browseFolder"));
    m_pList = AddActionButton(QStringLiteral("List"), QStringLiteral("list"));
    connect(pBrowseFolder, &QPushButton::clicked, this,
            [this] { OnBrowseFolder(m_texturesFolder); });
    connect(m_pList, &QPushButton::clicked, this, [this] { OnList(); });
}

void CPropertyPageList::OnList() {
    RunOperation([this](CUserInteraction& ui) { return RunList(m_texturesFolder, ui); });
}

bool CPropertyPageList::OnUpdateList() const {
    return !m_texturesFolder.empty();
}

void CPropertyPageList::UpdateDialogControls() {
    m_pList->setEnabled(OnUpdateList());
}

}  // namespace ostrake
