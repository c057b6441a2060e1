#include "pages/PropertyPageCapture.h"

#include <QPushButton>

#include "level/CaptureOperation.h"
#include "pages/PageDialogs.h"

namespace ostrake {

CPropertyPageCapture::CPropertyPageCapture(CPageDialogs& dialogs, QWidget* parent)
    : CPropertyPageBase(dialogs, QStringLiteral("Capture"),
                        QStringLiteral("Capture textures from a level file"), parent) {
    QPushButton* pBrowseLevel =
        AddFieldRow(QStringLiteral("Level File:"), QStringLiteral("levelFile"), m_levelFile);
    QPushButton* pBrowseFolder =
        AddFieldRow(QStringLiteral("Capture folder:"), QStringLiteral("captureFolder"),
                    m_captureFolder, QStringLiteral("browseFolder"));
    m_pCapture = AddActionButton(QStringLiteral("Capture"), QStringLiteral("capture"));
    connect(pBrowseLevel, &QPushButton::clicked, this, [this] { OnBrowseLevelFile(); });
    connect(pBrowseFolder, &QPushButton::clicked, this,
            [this] { OnBrowseFolder(m_captureFolder); });
    connect(m_pCapture, &QPushButton::clicked, this, [this] { OnCapture(); });
}

void CPropertyPageCapture::OnBrowseLevelFile() {
    static const QStringList filters = {QStringLiteral("Level File (*.phd *.tub)"),
                                        QStringLiteral("All files (*)")};
    if (Dialogs().ChooseOpenFile(this, filters, m_levelFile)) {
        UpdateData(false);
    }
}

void CPropertyPageCapture::OnCapture() {
    RunOperation(
        [this](CUserInteraction& ui) { return RunCapture(m_levelFile, m_captureFolder, ui); });
}

bool CPropertyPageCapture::OnUpdateCapture() const {
    return !m_levelFile.empty() && !m_captureFolder.empty();
}

void CPropertyPageCapture::UpdateDialogControls() {
    m_pCapture->setEnabled(OnUpdateCapture());
}

}  // namespace ostrake
