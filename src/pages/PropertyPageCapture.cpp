#include "pages/PropertyPageCapture.h"

#include <QPushButton>

#include "level/CaptureOperation.h"
#include "pages/PathField.h"
#include "pages/PropertyPageGenerate.h"
#include "platform/Path.h"

namespace ostrake {

CPropertyPageCapture::CPropertyPageCapture(CPageDialogs& dialogs, QWidget* parent)
    : CPropertyPageBase(dialogs, QStringLiteral("Capture"),
                        QStringLiteral("Capture textures from a level file"), parent) {
    AddFieldRow(QStringLiteral("&Level File:"), QStringLiteral("levelFile"), m_levelFile,
                QStringLiteral("capture/levelFiles"), FieldKind::SeveralFiles, QString(),
                {QStringLiteral("Level File (*.phd *.tub)"), QStringLiteral("All files (*)")});
    AddFieldRow(QStringLiteral("Capture &folder:"), QStringLiteral("captureFolder"),
                m_captureFolder, QStringLiteral("capture/folder"), FieldKind::Folder,
                QStringLiteral("browseFolder"));
    m_pCapture = AddActionButton(QStringLiteral("&Capture"), QStringLiteral("capture"));
    connect(m_pCapture, &QPushButton::clicked, this, [this] { OnCapture(); });
    LoadFields();
}

void CPropertyPageCapture::OnBrowseLevelFile() {
    OnBrowse(m_levelFile);
}

void CPropertyPageCapture::OnCapture() {
    const std::vector<std::string> levelFiles = SplitPathList(m_levelFile);
    const OperationStatus status =
        RunOperation(levelFiles.front(), [this, &levelFiles](CUserInteraction& ui) {
            return RunCapture(levelFiles, m_captureFolder, ui);
        });
    if (status == OperationStatus::Succeeded) {
        // The capture root just made is what Generate reads next.
        Remember(CPropertyPageGenerate::kCaptureFolderKey, JoinPath(m_captureFolder, "Capture"));
    }
}

bool CPropertyPageCapture::OnUpdateCapture() const {
    return !m_levelFile.empty() && !m_captureFolder.empty();
}

void CPropertyPageCapture::UpdateDialogControls() {
    m_pCapture->setEnabled(OnUpdateCapture());
}

}  // namespace ostrake
