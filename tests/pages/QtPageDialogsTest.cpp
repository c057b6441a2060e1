// The window's real pickers, prompt and message box, driven as a person would.
#include "pages/QtPageDialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QTextDocumentFragment>
#include <QtTest/QTest>

#include "PagesTestSupport.h"
#include "support/TestFiles.h"

namespace ostrake::test {
namespace {

// The dialogs here are modal and block the test, so each test first arms WhenModalOpens and then
// makes the call that opens the dialog. What the callback stores in the test's locals is checked
// after that call has returned.
class QtPageDialogsTest : public CWidgetTest {};

// Uses EXPECT because ASSERT_* needs a function returning void. A modal widget of another type is
// reported and given back as null.
QFileDialog* AsFileDialog(QWidget* pModal) {
    auto* pDialog = qobject_cast<QFileDialog*>(pModal);
    EXPECT_NE(pDialog, nullptr);
    return pDialog;
}

// Types name into the dialog's file name field in place of what it held.
void TypeFileName(QFileDialog& dialog, const QString& name) {
    // "fileNameEdit" is an object name inside Qt's own file dialog; a native dialog of the
    // platform has no such child.
    auto* pName = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(pName, nullptr);
    pName->clear();
    // Real key events, unlike setText, make the dialog react as it does to typing.
    QTest::keyClicks(pName, name);
}

// Presses the dialog's Open, Save or Choose button.
void Confirm(QFileDialog& dialog) {
    auto* pButtons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(pButtons, nullptr);
    for (QAbstractButton* pButton : pButtons->buttons()) {
        // Picked by role because the button's text differs between opening, saving and choosing a
        // folder.
        if (pButtons->buttonRole(pButton) == QDialogButtonBox::AcceptRole) {
            // click() does nothing on a disabled button, and the modal dialog would then keep the
            // test waiting forever. Rejecting it lets the test end with a failure.
            if (!pButton->isEnabled()) {
                ADD_FAILURE() << pButton->text().toStdString() << " is disabled";
                dialog.reject();
                return;
            }
            pButton->click();
            return;
        }
    }
    ADD_FAILURE() << "no confirming button";
    dialog.reject();
}

// The names the dialog's file list shows once it has listed its folder.
QStringList ShownNames(QFileDialog& dialog, int expectedAtLeast) {
    auto* pView = dialog.findChild<QAbstractItemView*>("listView");
    EXPECT_NE(pView, nullptr);
    QStringList names;
    // The EXPECT above does not stop the function, so a missing view has to be handled before it
    // is used.
    if (pView == nullptr) {
        return names;
    }
    QElapsedTimer waited;
    waited.start();
    // The folder is listed in the background; give it time to arrive and settle.
    while (pView->model()->rowCount(pView->rootIndex()) < expectedAtLeast &&
           waited.elapsed() < 5000) {
        // qWait processes events while it waits; without that the listing could never reach the
        // model.
        QTest::qWait(20);
    }
    // Gives names that should not be there time to appear: with 3 expected, the loop ends at 3
    // rows and a late fourth would otherwise be missed.
    QTest::qWait(200);
    for (int row = 0; row < pView->model()->rowCount(pView->rootIndex()); ++row) {
        names << pView->model()->index(row, 0, pView->rootIndex()).data().toString();
    }
    // Makes the comparison independent of the view's order. The sort is by character code, so
    // "LEVEL1.PHD" comes before "level2.phd".
    names.sort();
    return names;
}

TEST_F(QtPageDialogsTest, ResultsShowTheInformationIconFailuresTheWarningIconBothWithOk) {
    static const struct {
        const char* text;
        MessageKind kind;
        QMessageBox::Icon icon;
    } cases[] = {
        {"Capture complete", MessageKind::Result, QMessageBox::Information},
        {"Cannot open file", MessageKind::Failure, QMessageBox::Warning},
        {"Cannot open file /home/a-b/levels/LEVEL-1.PHD: No such file or directory",
         MessageKind::Failure, QMessageBox::Warning},
    };
    for (const auto& c : cases) {
        CQtPageDialogs dialogs;
        QString title, text;
        // Starts as a value that no case expects, so a callback that stopped early shows up in the
        // checks below.
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QList<QAbstractButton*> buttons;
        WhenModalOpens([&](QWidget* pModal) {
            auto* pBox = qobject_cast<QMessageBox*>(pModal);
            ASSERT_NE(pBox, nullptr);
            // Copied out here because the box may be gone once ShowMessage returns. Of the buttons
            // only the pointers are kept, and later they are only counted.
            title = pBox->windowTitle();
            text = pBox->text();
            icon = pBox->icon();
            buttons = pBox->buttons();
            // Checked before the click, since button() gives null for a standard button that the
            // box lacks.
            ASSERT_EQ(pBox->standardButtons(), QMessageBox::Ok);
            pBox->button(QMessageBox::Ok)->click();
        });
        dialogs.ShowMessage(nullptr, c.text, c.kind, "");

        EXPECT_EQ(title, "Ostrake") << c.text;
        // The box holds markup, so the text is turned back into plain text before it is compared.
        EXPECT_EQ(QTextDocumentFragment::fromHtml(text).toPlainText(), c.text);
        // A path is kept on one line: the layout would break it after "/" and "-".
        const std::string path = "/home/a-b/levels/LEVEL-1.PHD:";
        if (std::string(c.text).find(path) != std::string::npos) {
            // The colon lies inside the span as well: the unbroken stretch runs up to the next
            // space. Only the third case contains the path, so the other two skip this check.
            EXPECT_TRUE(text.contains(
                QString::fromStdString("<span style=\"white-space: nowrap\">" + path + "</span>")))
                << text.toStdString();
        }
        EXPECT_EQ(icon, c.icon) << c.text;
        EXPECT_EQ(buttons.size(), 1) << c.text;
    }
}

TEST_F(QtPageDialogsTest, ResultAboutAWrittenFileOffersToOpenItOrItsFolder) {
    static const struct {
        const char* button;  // object name of the button pressed
        const char* opened;  // what it opens, below the temporary folder ("" : nothing)
    } cases[] = {
        {"open", "out/repeats.log"},
        {"openFolder", "out"},
        {"ok", ""},
    };
    // One folder serves all three cases, as the buttons only hand a URL to m_openUrl and change
    // nothing on disk.
    CTempDir temp;
    WriteBytes(temp / "out/repeats.log", "");
    for (const auto& c : cases) {
        CQtPageDialogs dialogs;
        std::vector<QUrl> opened;
        // Stands in for the desktop's opener, so no program is started. Returning true reports
        // that something opened the URL.
        dialogs.m_openUrl = [&opened](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        QStringList buttonTexts;
        QString shownPath;
        WhenModalOpens([&](QWidget* pModal) {
            auto* pBox = qobject_cast<QMessageBox*>(pModal);
            ASSERT_NE(pBox, nullptr);
            EXPECT_EQ(pBox->icon(), QMessageBox::Information);
            for (QAbstractButton* pButton : pBox->buttons()) {
                // Styles may add mnemonic marks to button texts, so they are stripped before the
                // comparison.
                buttonTexts << WithoutMnemonic(pButton->text());
            }
            shownPath = QTextDocumentFragment::fromHtml(pBox->informativeText()).toPlainText();
            // OK is a standard button and is found by its enum value; the other two are found by
            // object name.
            QAbstractButton* pPress = std::string(c.button) == "ok"
                                          ? pBox->button(QMessageBox::Ok)
                                          : pBox->findChild<QPushButton*>(c.button);
            ASSERT_NE(pPress, nullptr) << c.button;
            pPress->click();
        });
        dialogs.ShowMessage(nullptr, "Log file written", MessageKind::Result,
                            temp / "out/repeats.log");

        // The order of the buttons in a message box depends on the platform. Sorted by character
        // code, "OK" comes before "Open" because "K" is less than "p".
        buttonTexts.sort();
        EXPECT_EQ(buttonTexts, QStringList({"OK", "Open", "Open Folder"})) << c.button;
        EXPECT_EQ(shownPath.toStdString(), temp / "out/repeats.log") << c.button;
        if (*c.opened == '\0') {
            EXPECT_TRUE(opened.empty()) << c.button;
        } else {
            ASSERT_EQ(opened.size(), 1u) << c.button;
            // For "openFolder" this is the folder that holds the file, "out", and not the file
            // itself.
            EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString(temp / c.opened)))
                << c.button;
        }
    }
}

TEST_F(QtPageDialogsTest, OpenFolderSaysSoWhenNothingOpensIt) {
    CTempDir temp;
    WriteBytes(temp / "out/repeats.log", "");
    CQtPageDialogs dialogs;
    // Returning false plays a desktop on which nothing handles the URL.
    dialogs.m_openUrl = [](const QUrl&) { return false; };
    QString failure;
    WhenModalOpens([&](QWidget* pModal) {
        auto* pBox = qobject_cast<QMessageBox*>(pModal);
        ASSERT_NE(pBox, nullptr);
        // The failure opens while the result's box is still on its way out.
        WhenModalOpens(
            [&](QWidget* pFailure) {
                auto* pFailureBox = qobject_cast<QMessageBox*>(pFailure);
                ASSERT_NE(pFailureBox, nullptr);
                failure = QTextDocumentFragment::fromHtml(pFailureBox->text()).toPlainText();
                // Has to be closed too, or the outer ShowMessage call would not return.
                pFailureBox->button(QMessageBox::Ok)->click();
            },
            pBox);
        // Comes last because the click leads to the failure box, and the waiter for that box must
        // be armed by then. The first box is passed to it as ignored, or it would be taken for the
        // new one.
        pBox->findChild<QPushButton*>("openFolder")->click();
    });
    dialogs.ShowMessage(nullptr, "Log file written", MessageKind::Result, temp / "out/repeats.log");
    EXPECT_EQ(failure.toStdString(), "No file manager opened the folder " + temp / "out");
}

TEST_F(QtPageDialogsTest, FolderPickerIsTitledSelectADirectoryAndCancelKeepsTheFolder) {
    CQtPageDialogs dialogs;
    QString title;
    WhenModalOpens([&](QWidget* pModal) {
        QFileDialog* pDialog = AsFileDialog(pModal);
        title = pDialog->windowTitle();
        EXPECT_EQ(pDialog->fileMode(), QFileDialog::Directory);
        pDialog->reject();
    });
    // A recognisable value, so that a cancel which cleared or overwrote the output would be
    // noticed.
    std::string folder = "/unchanged";
    EXPECT_FALSE(dialogs.ChooseFolder(nullptr, "", folder));
    EXPECT_EQ(title, "Select a Directory");
    EXPECT_EQ(folder, "/unchanged");
}

TEST_F(QtPageDialogsTest, FolderPickerGivesTheChosenFolder) {
    CTempDir temp;
    // Written only so that the folder "Pack" exists and can be chosen.
    WriteBytes(temp / "Pack/readme.txt", "");
    CQtPageDialogs dialogs;
    WhenModalOpens([&](QWidget* pModal) {
        QFileDialog* pDialog = AsFileDialog(pModal);
        // The picker was opened with an empty start folder, so the test moves it to the temporary
        // one. The bare name typed next is resolved against that folder.
        pDialog->setDirectory(QString::fromStdString(temp.Path()));
        TypeFileName(*pDialog, "Pack");
        Confirm(*pDialog);
    });
    std::string folder;
    EXPECT_TRUE(dialogs.ChooseFolder(nullptr, "", folder));
    EXPECT_EQ(folder, temp / "Pack");
}

TEST_F(QtPageDialogsTest, LevelPickerShowsLevelFilesOfEitherCaseAndFillsTheField) {
    CTempDir temp;
    // Three level files in upper, lower and mixed case, and one file that the filter must hide.
    for (const char* name : {"LEVEL1.PHD", "level2.phd", "Cut1.Tub", "notes.txt"}) {
        WriteBytes(temp / name, "");
    }
    CQtPageDialogs dialogs;
    std::unique_ptr<CPropertyPageBase> pPage = MakePage("Capture", dialogs);
    QStringList shown;
    WhenModalOpens([&](QWidget* pModal) {
        QFileDialog* pDialog = AsFileDialog(pModal);
        EXPECT_EQ(pDialog->selectedNameFilter(), "Level File (*.phd *.tub)");
        EXPECT_EQ(pDialog->fileMode(), QFileDialog::ExistingFiles);
        pDialog->setDirectory(QString::fromStdString(temp.Path()));
        // Three is the number of level files, so the wait ends when they are listed, and
        // "notes.txt" would turn up as a fourth name.
        shown = ShownNames(*pDialog, 3);
        TypeFileName(*pDialog, "LEVEL1.PHD");
        Confirm(*pDialog);
    });
    // Does not return until the picker has closed, so both the shown names and the field are final
    // on the next line.
    QTest::mouseClick(Child<QPushButton>(*pPage, "browseLevelFile"), Qt::LeftButton);

    EXPECT_EQ(shown, QStringList({"Cut1.Tub", "LEVEL1.PHD", "level2.phd"}));
    EXPECT_EQ(Child<QLineEdit>(*pPage, "levelFile")->text().toStdString(), temp / "LEVEL1.PHD");
}

TEST_F(QtPageDialogsTest, OutputPromptProposesTheDefaultNameAndCancelGivesNothing) {
    CQtPageDialogs dialogs;
    WhenModalOpens([&](QWidget* pModal) {
        QFileDialog* pDialog = AsFileDialog(pModal);
        EXPECT_EQ(pDialog->acceptMode(), QFileDialog::AcceptSave);
        // The suffix is added only to a name that has none, which is why the proposed
        // "repeats.log" below keeps its own extension.
        EXPECT_EQ(pDialog->defaultSuffix(), "txt");
        auto* pName = pDialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(pName, nullptr);
        EXPECT_EQ(pName->text(), "repeats.log");
        pDialog->reject();
    });
    EXPECT_EQ(dialogs.ChooseOutputFile(nullptr, "repeats.log", ""), "");
}

TEST_F(QtPageDialogsTest, PickersAndThePromptOpenInTheirStartFolder) {
    CTempDir temp;
    WriteBytes(temp / "start/readme.txt", "");
    const QString start = QString::fromStdString(temp / "start");
    CQtPageDialogs dialogs;
    std::vector<QString> opened;
    // Serves a single picker: a waiter is used up by the first dialog it acts on, so this is
    // called again before each of the three.
    auto recordAndCancel = [&opened] {
        WhenModalOpens([&opened](QWidget* pModal) {
            QFileDialog* pDialog = AsFileDialog(pModal);
            opened.push_back(pDialog->directory().absolutePath());
            pDialog->reject();
        });
    };
    recordAndCancel();
    std::string folder;
    dialogs.ChooseFolder(nullptr, temp / "start", folder);
    recordAndCancel();
    std::vector<std::string> files;
    dialogs.ChooseOpenFiles(nullptr, QStringList(), temp / "start", false, files);
    recordAndCancel();
    dialogs.ChooseOutputFile(nullptr, "equiv.txt", temp / "start");
    EXPECT_EQ(opened, std::vector<QString>({start, start, start}));
}

TEST_F(QtPageDialogsTest, OutputPromptAddsTxtToANameTypedWithoutExtension) {
    CTempDir temp;
    CQtPageDialogs dialogs;
    WhenModalOpens([&](QWidget* pModal) {
        QFileDialog* pDialog = AsFileDialog(pModal);
        pDialog->setDirectory(QString::fromStdString(temp.Path()));
        // Replaces the proposed "newequiv.txt". The name has no extension, so "joined" must come
        // back as "joined.txt".
        TypeFileName(*pDialog, "joined");
        Confirm(*pDialog);
    });
    EXPECT_EQ(dialogs.ChooseOutputFile(nullptr, "newequiv.txt", ""), temp / "joined.txt");
}

TEST_F(QtPageDialogsTest, OutputPromptAsksBeforeReplacingAFile) {
    CTempDir temp;
    WriteBytes(temp / "equiv.txt", "old");
    CQtPageDialogs dialogs;
    QStringList questions;
    WhenModalOpens([&](QWidget* pModal) {
        QFileDialog* pDialog = AsFileDialog(pModal);
        pDialog->setDirectory(QString::fromStdString(temp.Path()));
        // The first answer keeps the file and the prompt stays open; the second replaces it.
        auto answer = [&](QMessageBox::StandardButton button) {
            WhenModalOpens(
                [&questions, button](QWidget* pQuestion) {
                    // The button is captured by value because answer() has already returned when
                    // this runs. The file dialog is passed as ignored, since it is the active
                    // modal widget until the question opens on top of it.
                    auto* pBox = qobject_cast<QMessageBox*>(pQuestion);
                    ASSERT_NE(pBox, nullptr);
                    questions << pBox->text();
                    pBox->button(button)->click();
                },
                pDialog);
        };
        // Armed before Confirm, because the click there blocks until the question has been
        // answered.
        answer(QMessageBox::No);
        TypeFileName(*pDialog, "equiv.txt");
        Confirm(*pDialog);
        EXPECT_TRUE(pDialog->isVisible());
        answer(QMessageBox::Yes);
        // The name is still in the field after the first refusal, so it is not typed again.
        Confirm(*pDialog);
    });
    EXPECT_EQ(dialogs.ChooseOutputFile(nullptr, "equiv.txt", ""), temp / "equiv.txt");
    // Two questions, one for each confirmation: the refusal must not be remembered as an answer.
    // Fatal, as the next line uses the first entry.
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[0].contains("equiv.txt")) << questions[0].toStdString();
    // Agreeing to replace the file only returns its path; the prompt itself must not touch the
    // contents.
    EXPECT_EQ(ReadBytes(temp / "equiv.txt"), "old");
}

}  // namespace
}  // namespace ostrake::test
