#include "pages/PropertyPageGenerate.h"

#include <QPushButton>

#include "equiv/GenerateOperation.h"

namespace ostrake {

CPropertyPageGenerate::CPropertyPageGenerate(CPageDialogs& dialogs, QWidget* parent)
    : CPropertyPageBase(dialogs, QStringLiteral("Generate"),
                        QStringLiteral("Generate equivalence file from capture folder"), parent) {
    QPushButton* pBrowseFolder =
        AddFieldRow(QStringLiteral("Capture folder:"), QStringLiteral("captureFolder"),
                    m_captureFolder, QStringLiteral("browseFolder"));
    m_pRun = AddActionButton(QStringLiteral("Run"), QStringLiteral("run"));
    connect(pBrowseFolder, &QPushButton::clicked, this,
            [this] { OnBrowseFolder(m_captureFolder); });
    connect(m_pRun, &QPushButton::clicked, this, [this] { OnRun(); });
}

void CPropertyPageGenerate::OnRun() {
    RunOperation([this](CUserInteraction& ui) { return RunGenerate(m_captureFolder, ui); });
}

bool CPropertyPageGenerate::OnUpdateRun() const {
    return !m_captureFolder.empty();
}

void CPropertyPageGenerate::UpdateDialogControls() {
    m_pRun->setEnabled(OnUpdateRun());
}

}  // namespace ostrake
