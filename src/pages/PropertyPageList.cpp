/*
 * Puts one folder field and one button in front of RunList. The folder's text lives in
 * m_texturesFolder: it decides whether the button is enabled, and a click hands it to RunOperation
 * with the listing as a callback.
 */
#include "pages/PropertyPageList.h"

#include <QPushButton>

#include "pack/ListOperation.h"

namespace ostrake {

CPropertyPageList::CPropertyPageList(CPageDialogs& dialogs, QWidget* parent)
    : CPropertyPageBase(dialogs, QStringLiteral("List"),
                        QStringLiteral("List the textures contained in a texture pack"), parent) {
    // Check and List share the pack folder.
    AddFieldRow(QStringLiteral("&Textures folder:"), QStringLiteral("texturesFolder"),
                m_texturesFolder, QStringLiteral("pack/texturesFolder"), FieldKind::Folder,
                QStringLiteral("browseFolder"));
    // Set before LoadFields, since UpdateDialogControls dereferences m_pList and the pointer has
    // no initial value.
    m_pList = AddActionButton(QStringLiteral("&List"), QStringLiteral("list"));
    connect(m_pList, &QPushButton::clicked, this, [this] { OnList(); });
    LoadFields();
}

void CPropertyPageList::OnList() {
    RunOperation(m_texturesFolder,
                 [this](CUserInteraction& ui) { return RunList(m_texturesFolder, ui); });
}

bool CPropertyPageList::OnUpdateList() const {
    return !m_texturesFolder.empty();
}

void CPropertyPageList::UpdateDialogControls() {
    m_pList->setEnabled(OnUpdateList());
}

}  // namespace ostrake
