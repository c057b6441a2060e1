// The sheet by keyboard: focus starts in the page's first field, Enter runs the page's action
// and neither Enter nor Escape closes the window; every label and button has its own mnemonic.
#include <set>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QtTest/QTest>

#include "PagesTestSupport.h"
#include "pages/ToolSheet.h"
#include "support/PackBuilder.h"
#include "support/TestFiles.h"

namespace ostrake::test {
namespace {

// Checks where focus goes, what Enter and Escape do and which mnemonics the pages carry. The
// Ctrl+Tab test follows the application's focus and so needs an active window; the first test asks
// the sheet for its own focus widget, and the Enter and Escape tests send keys straight to a
// field. The last test sends no keys and only reads the texts of labels and buttons.
class KeyboardTest : public CWidgetTest {};

TEST_F(KeyboardTest, FocusStartsInTheFirstFieldOfThePageShown) {
    static const struct {
        int tab;
        const char* field;
    } cases[] = {{0, "levelFile"},      {1, "captureFolder"},  {2, "file1"},
                 {3, "texturesFolder"}, {4, "texturesFolder"}, {5, "packFolder"},
                 {0, "levelFile"}};
    CFakeDialogs dialogs;
    CToolSheet sheet(dialogs);
    sheet.show();
    ASSERT_NE(sheet.focusWidget(), nullptr);
    EXPECT_EQ(sheet.focusWidget()->objectName(), "levelFile");
    // The first row selects the tab that is already current. The last returns to it, so focus is
    // also checked on a page that was left and shown again.
    for (const auto& c : cases) {
        sheet.Tabs()->setCurrentIndex(c.tab);
        ASSERT_NE(sheet.focusWidget(), nullptr) << c.tab;
        EXPECT_EQ(sheet.focusWidget()->objectName(), c.field) << c.tab;
        // Names such as texturesFolder occur on more than one page, so the name alone does not
        // prove which page has focus. The field sits in a container whose parent must be the
        // current page.
        EXPECT_EQ(sheet.focusWidget()->parentWidget()->parentWidget(),
                  sheet.Tabs()->currentWidget())
            << c.tab;
    }
}

TEST_F(KeyboardTest, CtrlTabFromAFieldGoesToTheFirstFieldOfTheNextPage) {
    CFakeDialogs dialogs;
    CToolSheet sheet(dialogs);
    sheet.show();
    sheet.activateWindow();
    // Activation is asynchronous, and until it happens QApplication::focusWidget() can be null,
    // leaving no widget to send the key to.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    static const char* const firstFields[] = {"captureFolder",  "file1",      "texturesFolder",
                                              "texturesFolder", "packFolder", "levelFile"};
    for (const char* field : firstFields) {
        // Each press goes to the field the previous one focused, so the loop is one walk through
        // the tabs, and its last step wraps round to the first page.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_NE(QApplication::focusWidget(), nullptr) << field;
        EXPECT_EQ(QApplication::focusWidget()->objectName(), field);
    }
}

TEST_F(KeyboardTest, EnterInAFilledFieldRunsTheActionAndTheWindowStays) {
    CTempDir temp;
    CPackBuilder pack(temp / "pack");
    pack.AddFile(std::string(32, 'A') + "/(0--8)(0--8).bmp");
    CFakeDialogs dialogs;
    dialogs.m_outputAnswer = temp / "texture.log";
    CToolSheet sheet(dialogs);
    sheet.show();
    sheet.Tabs()->setCurrentIndex(4);
    QLineEdit* pField = Child<QLineEdit>(*sheet.Tabs()->currentWidget(), "texturesFolder");
    QTest::keyClicks(pField, QString::fromStdString(pack.Path()));

    QTest::keyClick(pField, Qt::Key_Return);

    EXPECT_EQ(dialogs.m_outputDefaults, std::vector<std::string>{"texture.log"});
    EXPECT_EQ(dialogs.m_messages.size(), 1u);
    EXPECT_TRUE(FileExists(temp / "texture.log"));
    EXPECT_TRUE(sheet.isVisible());
    // Closing the dialog through accept() would have set the result to 1.
    EXPECT_EQ(sheet.result(), 0);
}

TEST_F(KeyboardTest, EnterOnAnEmptyPageAndEscapeLeaveTheWindowOpenAndRunNothing) {
    static const struct {
        const char* name;
        Qt::Key key;
    } cases[] = {
        {"Enter", Qt::Key_Return}, {"keypad Enter", Qt::Key_Enter}, {"Escape", Qt::Key_Escape}};
    for (const auto& c : cases) {
        CFakeDialogs dialogs;
        CToolSheet sheet(dialogs);
        bool stayedOpen = false;
        // exec() blocks in its own event loop, so the key has to be sent from this callback.
        // stayedOpen is read before close(), which hides the sheet and lets exec() return.
        WhenModalOpens([&](QWidget*) {
            QTest::keyClick(Child<QLineEdit>(*sheet.Tabs()->currentWidget(), "levelFile"), c.key);
            stayedOpen = sheet.isVisible();
            sheet.close();
        });
        sheet.exec();
        EXPECT_TRUE(stayedOpen) << c.name;
        EXPECT_TRUE(dialogs.m_outputDefaults.empty()) << c.name;
        EXPECT_TRUE(dialogs.m_messages.empty()) << c.name;
    }
}

TEST_F(KeyboardTest, EveryLabelAndButtonOfAPageHasItsOwnMnemonic) {
    CFakeDialogs dialogs;
    CToolSheet sheet(dialogs);
    for (int tab = 0; tab < sheet.Tabs()->count(); ++tab) {
        const QWidget& page = *sheet.Tabs()->widget(tab);
        QStringList texts;
        // The labels of the field rows; labels that show results take no focus.
        const QGroupBox* pFields = page.findChild<QGroupBox*>();
        ASSERT_NE(pFields, nullptr);
        for (const QLabel* pLabel : pFields->findChildren<QLabel*>()) {
            texts << pLabel->text();
            // A label's mnemonic moves focus to its buddy, so without one the key would lead
            // nowhere.
            EXPECT_NE(pLabel->buddy(), nullptr) << pLabel->text().toStdString();
        }
        for (const QPushButton* pButton : page.findChildren<QPushButton*>()) {
            texts << pButton->text();
        }
        // Created anew for each page, so a letter may recur on another page. Letters are compared
        // in lower case: "&Run" and "b&rowse" would clash on r.
        std::set<QChar> keys;
        for (const QString& text : texts) {
            const qsizetype amp = text.indexOf('&');
            // An ampersand must exist and have a character after it, which also keeps text[amp +
            // 1] in range.
            ASSERT_TRUE(amp >= 0 && amp + 1 < text.size()) << text.toStdString();
            EXPECT_TRUE(keys.insert(text[amp + 1].toLower()).second) << text.toStdString();
        }
    }
}

}  // namespace
}  // namespace ostrake::test
