/*
 * Checks one pack folder, taken from a single edit field. The button calls OnCheck, which passes
 * RunCheck to the base class's RunOperation and drops the status, as nothing on this page depends
 * on the outcome.
 */
#include "pages/PropertyPageCheck.h"

#include <QPushButton>

#include "pack/CheckOperation.h"

namespace ostrake {

CPropertyPageCheck::CPropertyPageCheck(CPageDialogs& dialogs, QWidget* parent)
    : CPropertyPageBase(dialogs, QStringLiteral("Check"),
                        QStringLiteral("Check a texture pack for repeated mappings"), parent) {
    // Check and List share the pack folder.
    AddFieldRow(QStringLiteral("&Textures folder:"), QStringLiteral("texturesFolder"),
                m_texturesFolder, QStringLiteral("pack/texturesFolder"), FieldKind::Folder,
                QStringLiteral("browseFolder"));
    m_pCheck = AddActionButton(QStringLiteral("&Check"), QStringLiteral("check"));
    connect(m_pCheck, &QPushButton::clicked, this, [this] { OnCheck(); });
    // Comes after the button is made, because UpdateDialogControls dereferences m_pCheck.
    LoadFields();
}

void CPropertyPageCheck::OnCheck() {
    RunOperation(m_texturesFolder,
                 [this](CUserInteraction& ui) { return RunCheck(m_texturesFolder, ui); });
}

bool CPropertyPageCheck::OnUpdateCheck() const {
    // Only an empty text disables the button; a folder that does not exist still enables it.
    return !m_texturesFolder.empty();
}

void CPropertyPageCheck::UpdateDialogControls() {
    m_pCheck->setEnabled(OnUpdateCheck());
}

}  // namespace ostrake
