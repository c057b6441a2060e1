// The window's real pickers, prompt and message box, driven as a person would.
#include "pages/QtPageDialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QtTest/QTest>

#include "PagesTestSupport.h"
#include "support/TestFiles.h"

namespace ostrake::test {
namespace {

class QtPageDialogsTest : public CWidgetTest {};

QFileDialog* AsFileDialog(QWidget* pModal) {
    auto* pDialog = qobject_cast<QFileDialog*>(pModal);
    EXPECT_NE(pDialog, nullptr);
    return pDialog;
}

// Types name into the dialog's file name field in place of what it held.
void TypeFileName(QFileDialog& dialog, const QString& name) {
    auto* pName = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(pName, nullptr);
    pName->clear();
    QTest::keyClicks(pName, name);
}

// Presses the dialog's Open, Save or Choose button.
void Confirm(QFileDialog& dialog) {
    auto* pButtons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(pButtons, nullptr);
    for (QAbstractButton* pButton : pButtons->buttons()) {
        if (pButtons->buttonRole(pButton) == QDialogButtonBox::AcceptRole) {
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
    if (pView == nullptr) {
        return names;
    }
    QElapsedTimer waited;
    waited.start();
    // The folder is listed in the background; give it time to arrive and settle.
    while (pView->model()->rowCount(pView->rootIndex()) < expectedAtLeast &&
           waited.elapsed() < 5000) {
        QTest::qWait(20);
    }
    QTest::qWait(200);
    for (int row = 0; row < pView->model()->rowCount(pView->rootIndex()); ++row) {
        names << pView->model()->index(row, 0, pView->rootIndex()).data().toString();
    }
    names.sort();
    return names;
}

TEST_F(QtPageDialogsTest, MessageBoxHasTheWarningIconOkAndTheApplicationName) {
    CQtPageDialogs dialogs;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton*> buttons;
    WhenModalOpens([&](QWidget* pModal) {
        auto* pBox = qobject_cast<QMessageBox*>(pModal);
        ASSERT_NE(pBox, nullptr);
        title = pBox->windowTitle();
        text = pBox->text();
        icon = pBox->icon();
        buttons = pBox->buttons();
        ASSERT_EQ(pBox->standardButtons(), QMessageBox::Ok);
        pBox->button(QMessageBox::Ok)->click();
    });
    dialogs.ShowMessage(nullptr, "Capture complete");

    EXPECT_EQ(title, QCoreApplication::applicationName());
    EXPECT_EQ(title, "pages_test");
    EXPECT_EQ(text, "Capture complete");
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(buttons.size(), 1);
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
    std::string folder = "/unchanged";
    EXPECT_FALSE(dialogs.ChooseFolder(nullptr, folder));
    EXPECT_EQ(title, "Select a Directory");
    EXPECT_EQ(folder, "/unchanged");
}

TEST_F(QtPageDialogsTest, FolderPickerGivesTheChosenFolder) {
    CTempDir temp;
    WriteBytes(temp / "Pack/readme.txt", "");
    CQtPageDialogs dialogs;
    WhenModalOpens([&](QWidget* pModal) {
        QFileDialog* pDialog = AsFileDialog(pModal);
        pDialog->setDirectory(QString::fromStdString(temp.Path()));
        TypeFileName(*pDialog, "Pack");
        Confirm(*pDialog);
    });
    std::string folder;
    EXPECT_TRUE(dialogs.ChooseFolder(nullptr, folder));
    EXPECT_EQ(folder, temp / "Pack");
}

TEST_F(QtPageDialogsTest, LevelPickerShowsLevelFilesOfEitherCaseAndFillsTheField) {
    CTempDir temp;
    for (const char* name : {"LEVEL1.PHD", "level2.phd", "Cut1.Tub", "notes.txt"}) {
        WriteBytes(temp / name, "");
    }
    CQtPageDialogs dialogs;
    std::unique_ptr<CPropertyPageBase> pPage = MakePage("Capture", dialogs);
    QStringList shown;
    WhenModalOpens([&](QWidget* pModal) {
        QFileDialog* pDialog = AsFileDialog(pModal);
        EXPECT_EQ(pDialog->selectedNameFilter(), "Level File (*.phd *.tub)");
        pDialog->setDirectory(QString::fromStdString(temp.Path()));
        shown = ShownNames(*pDialog, 3);
        TypeFileName(*pDialog, "LEVEL1.PHD");
        Confirm(*pDialog);
    });
    QTest::mouseClick(Child<QPushButton>(*pPage, "browseLevelFile"), Qt::LeftButton);

    EXPECT_EQ(shown, QStringList({"Cut1.Tub", "LEVEL1.PHD", "level2.phd"}));
    EXPECT_EQ(Child<QLineEdit>(*pPage, "levelFile")->text().toStdString(), temp / "LEVEL1.PHD");
}

TEST_F(QtPageDialogsTest, OutputPromptProposesTheDefaultNameAndCancelGivesNothing) {
    CQtPageDialogs dialogs;
    WhenModalOpens([&](QWidget* pModal) {
        QFileDialog* pDialog = AsFileDialog(pModal);
        EXPECT_EQ(pDialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(pDialog->defaultSuffix(), "txt");
        auto* pName = pDialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(pName, nullptr);
        EXPECT_EQ(pName->text(), "repeats.log");
        pDialog->reject();
    });
    EXPECT_EQ(dialogs.ChooseOutputFile(nullptr, "repeats.log"), "");
}

TEST_F(QtPageDialogsTest, OutputPromptAddsTxtToANameTypedWithoutExtension) {
    CTempDir temp;
    CQtPageDialogs dialogs;
    WhenModalOpens([&](QWidget* pModal) {
        QFileDialog* pDialog = AsFileDialog(pModal);
        pDialog->setDirectory(QString::fromStdString(temp.Path()));
        TypeFileName(*pDialog, "joined");
        Confirm(*pDialog);
    });
    EXPECT_EQ(dialogs.ChooseOutputFile(nullptr, "newequiv.txt"), temp / "joined.txt");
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
                    auto* pBox = qobject_cast<QMessageBox*>(pQuestion);
                    ASSERT_NE(pBox, nullptr);
                    questions << pBox->text();
                    pBox->button(button)->click();
                },
                pDialog);
        };
        answer(QMessageBox::No);
        TypeFileName(*pDialog, "equiv.txt");
        Confirm(*pDialog);
        EXPECT_TRUE(pDialog->isVisible());
        answer(QMessageBox::Yes);
        Confirm(*pDialog);
    });
    EXPECT_EQ(dialogs.ChooseOutputFile(nullptr, "equiv.txt"), temp / "equiv.txt");
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[0].contains("equiv.txt")) << questions[0].toStdString();
    EXPECT_EQ(ReadBytes(temp / "equiv.txt"), "old");
}

}  // namespace
}  // namespace ostrake::test
