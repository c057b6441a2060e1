/*
 * Generates an equivalence file from one capture folder. The field is bound to the key that the
 * Capture page writes after a success, which is how a new capture root arrives here. OnRun passes
 * RunGenerate to the base class's RunOperation and drops the status.
 */
#include "pages/PropertyPageGenerate.h"

#include <QPushButton>

#include "equiv/GenerateOperation.h"

namespace ostrake {

// Built at program start, so static initialisers in other source files must not rely on it: their
// order is not fixed.
const QString CPropertyPageGenerate::kCaptureFolderKey = QStringLiteral("generate/captureFolder");

CPropertyPageGenerate::CPropertyPageGenerate(CPageDialogs& dialogs, QWidget* parent)
    : CPropertyPageBase(dialogs, QStringLiteral("Generate"),
                        QStringLiteral("Generate equivalence file from capture folder"), parent) {
    AddFieldRow(QStringLiteral("Capture &folder:"), QStringLiteral("captureFolder"),
                m_captureFolder, kCaptureFolderKey, FieldKind::Folder,
                QStringLiteral("browseFolder"));
    m_pRun = AddActionButton(QStringLiteral("&Run"), QStringLiteral("run"));
    connect(m_pRun, &QPushButton::clicked, this, [this] { OnRun(); });
    LoadFields();
}

void CPropertyPageGenerate::OnRun() {
    RunOperation(m_captureFolder,
                 [this](CUserInteraction& ui) { return RunGenerate(m_captureFolder, ui); });
}

bool CPropertyPageGenerate::OnUpdateRun() const {
    return !m_captureFolder.empty();
}

void CPropertyPageGenerate::UpdateDialogControls() {
    m_pRun->setEnabled(OnUpdateRun());
}

}  // namespace ostrake
