#include "pages/QtPageDialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "pages/PathText.h"

namespace ostrake {

namespace {

void OpenIn(QFileDialog& dialog, const std::string& startFolder) {
    if (!startFolder.empty()) {
        dialog.setDirectory(FromPathText(startFolder));
    }
}

}  // namespace

bool CQtPageDialogs::ChooseFolder(QWidget* parent, const std::string& startFolder,
                                  std::string& folder) {
    QFileDialog dialog(parent, QStringLiteral("Select a Directory"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    OpenIn(dialog, startFolder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    folder = ToPathText(dialog.selectedFiles().first());
    return true;
}

bool CQtPageDialogs::ChooseOpenFiles(QWidget* parent, const QStringList& nameFilters,
                                     const std::string& startFolder, bool several,
                                     std::vector<std::string>& files) {
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!nameFilters.isEmpty()) {
        dialog.setNameFilters(nameFilters);
    }
    OpenIn(dialog, startFolder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    files.clear();
    for (const QString& file : dialog.selectedFiles()) {
        files.push_back(ToPathText(file));
    }
    return true;
}

std::string CQtPageDialogs::ChooseOutputFile(QWidget* parent, const std::string& defaultName,
                                             const std::string& startFolder) {
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    OpenIn(dialog, startFolder);
    dialog.selectFile(FromPathText(defaultName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return "";
    }
    return ToPathText(dialog.selectedFiles().first());
}

void CQtPageDialogs::ShowMessage(QWidget* parent, const std::string& text, MessageKind kind,
                                 const std::string& writtenPath) {
    QMessageBox box(kind == MessageKind::Result ? QMessageBox::Information : QMessageBox::Warning,
                    QCoreApplication::applicationName(),
                    QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())),
                    QMessageBox::Ok, parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    QPushButton* pOpen = nullptr;
    QPushButton* pOpenFolder = nullptr;
    const QString written = FromPathText(writtenPath);
    if (!writtenPath.empty()) {
        // Where the output went, unless the message says so already.
        if (!box.text().contains(written)) {
            box.setInformativeText(written);
        }
        pOpen = box.addButton(QStringLiteral("&Open"), QMessageBox::ActionRole);
        pOpen->setObjectName(QStringLiteral("open"));
        pOpenFolder = box.addButton(QStringLiteral("Open &Folder"), QMessageBox::ActionRole);
        pOpenFolder->setObjectName(QStringLiteral("openFolder"));
    }
    box.exec();
    QString target;
    if (pOpen != nullptr && box.clickedButton() == pOpen) {
        target = written;
    } else if (pOpenFolder != nullptr && box.clickedButton() == pOpenFolder) {
        target = QFileInfo(written).absolutePath();
    }
    if (!target.isEmpty()) {
        const QUrl url = QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
        if (m_openUrl) {
            m_openUrl(url);
        } else {
            QDesktopServices::openUrl(url);
        }
    }
}

}  // namespace ostrake
