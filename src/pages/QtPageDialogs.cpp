#include "pages/QtPageDialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "pages/PathText.h"

namespace ostrake {

bool CQtPageDialogs::ChooseFolder(QWidget* parent, std::string& folder) {
    QFileDialog dialog(parent, QStringLiteral("Select a Directory"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    folder = ToPathText(dialog.selectedFiles().first());
    return true;
}

bool CQtPageDialogs::ChooseOpenFile(QWidget* parent, const QStringList& nameFilters,
                                    std::string& file) {
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!nameFilters.isEmpty()) {
        dialog.setNameFilters(nameFilters);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    file = ToPathText(dialog.selectedFiles().first());
    return true;
}

std::string CQtPageDialogs::ChooseOutputFile(QWidget* parent, const std::string& defaultName) {
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(FromPathText(defaultName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return "";
    }
    return ToPathText(dialog.selectedFiles().first());
}

void CQtPageDialogs::ShowMessage(QWidget* parent, const std::string& text) {
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(),
                    QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())),
                    QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace ostrake
