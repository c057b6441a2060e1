/*
 * Takes one or more level files and a folder from two edit fields and runs a capture on them. A
 * click reaches OnCapture, which first settles with the person what to do when the folder is
 * already a capture root, then passes RunCapture to the base class's RunOperation. After a success
 * it stores the new root under the Generate page's key. OnUpdateCapture holds the condition for
 * the button, and UpdateDialogControls applies it.
 */
#include "pages/PropertyPageCapture.h"

#include <QPushButton>

#include "level/CaptureOperation.h"
#include "pages/PageDialogs.h"
#include "pages/PathField.h"
#include "pages/PropertyPageGenerate.h"
#include "platform/Path.h"

namespace ostrake {

namespace {

// The folder that holds folder, by its text ("/a/b/Capture" -> "/a/b"; "Capture" -> ".").
std::string ParentFolder(std::string folder) {
    // Trailing separators go first: "/a/b/Capture/" would otherwise give "/a/b/Capture" instead of
    // "/a/b". The size test keeps a lone "/" whole.
    while (folder.size() > 1 && folder.back() == kPathSeparator) {
        folder.pop_back();
    }
    const std::size_t separator = folder.rfind(kPathSeparator);
    if (separator == std::string::npos) {
        return ".";
    }
    // With the separator at index 0 the parent is the root: "/Capture" gives "/", where substr(0,
    // 0) would give an empty text.
    return separator == 0 ? folder.substr(0, 1) : folder.substr(0, separator);
}

}  // namespace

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
    IntoCaptureRoot intoRoot = IntoCaptureRoot::Refuse;
    if (IsCaptureRoot(m_captureFolder)) {
        const std::string parent = ParentFolder(m_captureFolder);
        const int choice = Dialogs().Ask(
            this, m_captureFolder + " already is a capture root; capture into its parent?",
            {"Capture into " + parent, "Capture into " + JoinPath(m_captureFolder, "Capture")});
        if (choice < 0) {
            return;
        }
        if (choice == 0) {
            // The lambda below reads this member, so the capture now goes to the parent. For
            // "/a/b/Capture" the folder becomes "/a/b", and the root remembered at the end is
            // "/a/b/Capture" again.
            m_captureFolder = parent;
            UpdateData(false);
        } else {
            intoRoot = IntoCaptureRoot::Allow;
        }
    }
    const OperationStatus status =
        RunOperation(levelFiles.front(), [this, &levelFiles, intoRoot](CUserInteraction& ui) {
            return RunCapture(levelFiles, m_captureFolder, ui, intoRoot);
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
