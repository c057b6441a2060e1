/*
 * Implements the pages' dialogs with QFileDialog and QMessageBox, each built on the stack and run
 * modally. The three pickers share a pattern: configure, move to the start folder through OpenIn,
 * run, then convert the selection with ToPathText. The two message boxes turn their text into HTML
 * through MessageHtml and find out what was pressed from clickedButton after exec. ShowMessage can
 * go on to open the written file or its folder, and reports a failed opening through itself.
 */
#include "pages/QtPageDialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "pages/PathText.h"

namespace ostrake {

namespace {

// Paths up to this length stay on one line; a longer one may break where the text layout likes.
constexpr int kLongestUnbrokenPath = 90;

// The message as rich text in which every path (a word holding a separator) that fits stays on
// one line: the layout would break it after any "/" or "-".
QString MessageHtml(const QString& text) {
    QString html;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int l = 0; l < lines.size(); ++l) {
        const QStringList words = lines[l].split(QLatin1Char(' '));
        for (int w = 0; w < words.size(); ++w) {
            // Escaped word by word, before the span is put around it, so that a "<" or "&" in a
            // message shows as typed. The length test below uses the unescaped word, as the reader
            // sees it.
            const QString word = words[w].toHtmlEscaped();
            const bool path =
                words[w].contains(QLatin1Char('/')) || words[w].contains(QLatin1Char('\\'));
            html += path && words[w].size() <= kLongestUnbrokenPath
                        ? QStringLiteral("<span style=\"white-space: nowrap\">") + word +
                              QStringLiteral("</span>")
                        : word;
            if (w + 1 < words.size()) {
                html += QLatin1Char(' ');
            }
        }
        if (l + 1 < lines.size()) {
            html += QStringLiteral("<br/>");
        }
    }
    return html;
}

// An empty startFolder leaves the dialog in the folder Qt picks by itself.
void OpenIn(QFileDialog& dialog, const std::string& startFolder) {
    if (!startFolder.empty()) {
        dialog.setDirectory(FromPathText(startFolder));
    }
}

}  // namespace

// Returns false and leaves folder untouched when the dialog is dismissed, so a caller can keep its
// old value.
bool CQtPageDialogs::ChooseFolder(QWidget* parent, const std::string& startFolder,
                                  std::string& folder) {
    QFileDialog dialog(parent, QStringLiteral("Select a Directory"));
    // Set before the other properties: Qt wants this option chosen before the dialog is configured
    // further.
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
    // Emptied only once the choice is certain; a cancelled dialog leaves the caller's list as it
    // was.
    files.clear();
    for (const QString& file : dialog.selectedFiles()) {
        files.push_back(ToPathText(file));
    }
    return true;
}

// Returns an empty string for a dismissed dialog. A name typed without an extension gets the
// default suffix: "report" becomes "report.txt", while "report.csv" stays.
std::string CQtPageDialogs::ChooseOutputFile(QWidget* parent, const std::string& defaultName,
                                             const std::string& startFolder) {
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    OpenIn(dialog, startFolder);
    // After OpenIn, because a bare name is taken relative to the folder the dialog is in.
    dialog.selectFile(FromPathText(defaultName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return "";
    }
    return ToPathText(dialog.selectedFiles().first());
}

// Returns the index of the pressed choice, or -1 for Cancel, Escape or a closed box. With two
// choices, the second button gives 1.
int CQtPageDialogs::Ask(QWidget* parent, const std::string& text,
                        const std::vector<std::string>& choices) {
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kMessageTitle),
                    MessageHtml(FromPathText(text)), QMessageBox::Cancel, parent);
    // Stated outright, because Qt's guess could take a text without tags for plain text and show
    // its escapes literally.
    box.setTextFormat(Qt::RichText);
    // Borrowed pointers in the order of choices; the box owns the buttons, so they are valid until
    // it goes out of scope.
    std::vector<QPushButton*> buttons;
    for (const std::string& choice : choices) {
        buttons.push_back(box.addButton(FromPathText(choice), QMessageBox::AcceptRole));
    }
    if (!buttons.empty()) {
        box.setDefaultButton(buttons.front());
    }
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    // The return value of exec does not identify added buttons, so the pressed one is found by its
    // pointer. Cancel is not in the list and falls through to -1.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CQtPageDialogs::ShowMessage(QWidget* parent, const std::string& text, MessageKind kind,
                                 const std::string& writtenPath) {
    const QString plain = QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
    QMessageBox box(kind == MessageKind::Result ? QMessageBox::Information : QMessageBox::Warning,
                    QString::fromLatin1(kMessageTitle), MessageHtml(plain), QMessageBox::Ok,
                    parent);
    box.setTextFormat(Qt::RichText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    // Both stay null without a written path, and the null tests after exec then skip the opening.
    QPushButton* pOpen = nullptr;
    QPushButton* pOpenFolder = nullptr;
    const QString written = FromPathText(writtenPath);
    if (!writtenPath.empty()) {
        // Where the output went, unless the message says so already.
        if (!plain.contains(written)) {
            box.setInformativeText(MessageHtml(written));
        }
        pOpen = box.addButton(QStringLiteral("&Open"), QMessageBox::ActionRole);
        pOpen->setObjectName(QStringLiteral("open"));
        pOpenFolder = box.addButton(QStringLiteral("Open &Folder"), QMessageBox::ActionRole);
        pOpenFolder->setObjectName(QStringLiteral("openFolder"));
    }
    // Pressing an open button closes the box too, so the opening happens after exec has returned.
    box.exec();
    QString target;
    if (pOpen != nullptr && box.clickedButton() == pOpen) {
        target = written;
    } else if (pOpenFolder != nullptr && box.clickedButton() == pOpenFolder) {
        // For "/out/report.txt" the folder button opens "/out", the file button the file itself.
        target = QFileInfo(written).absolutePath();
    }
    if (!target.isEmpty()) {
        // Made absolute because a file URL built from a relative path would not name a place on
        // the disk.
        const QString absolute = QFileInfo(target).absoluteFilePath();
        const QUrl url = QUrl::fromLocalFile(absolute);
        const bool opened = m_openUrl ? m_openUrl(url) : QDesktopServices::openUrl(url);
        if (!opened) {
            const bool folder = box.clickedButton() == pOpenFolder;
            const std::string failure =
                (folder ? "No file manager opened the folder " : "No program opened the file ") +
                ToPathText(absolute);
            // The empty path gives the second box no open buttons, so this call cannot lead to a
            // third.
            ShowMessage(parent, failure, MessageKind::Failure, "");
        }
    }
}

}  // namespace ostrake
