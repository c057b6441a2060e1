// The action buttons follow their pages' fields as the person types, pastes or deletes.
#include <QApplication>
#include <QClipboard>
#include <QTabWidget>
#include <QtTest/QTest>

#include "PagesTestSupport.h"
#include "pages/ToolSheet.h"

namespace ostrake::test {
namespace {

// Types and pastes into fields with simulated input and reads back whether the page's action
// button is enabled. The first test walks a table of inputs with expected states, building a new
// sheet for each row; the other two follow a single edit, one removing text and one pasting it. No
// action button is pressed here, so the fake dialogs only serve to construct the sheet. Pages are
// picked by tab index, so the numbers must follow the order of the tabs.
class EnableRulesTest : public CWidgetTest {};

// One text to type, with the name of the line edit that receives it. A row's entries are typed in
// the order listed.
struct CTyped {
    const char* field;
    const char* text;
};

TEST_F(EnableRulesTest, ActionButtonsFollowTheEnableRules) {
    static const struct {
        const char* name;
        int tab;
        const char* action;
        std::vector<CTyped> typed;
        // Expected state once the row's texts are all typed. Blanks count as text: two spaces
        // enable "run", while an untouched field leaves it disabled.
        bool enabled;
    } cases[] = {
        {"capture, nothing typed", 0, "capture", {}, false},
        {"capture, level file only", 0, "capture", {{"levelFile", "/levels/LEVEL1.PHD"}}, false},
        {"capture, folder only", 0, "capture", {{"captureFolder", "/captures"}}, false},
        {"capture, one character in the folder",
         0,
         "capture",
         {{"levelFile", "/levels/LEVEL1.PHD"}, {"captureFolder", "c"}},
         true},
        {"capture, blanks", 0, "capture", {{"levelFile", " "}, {"captureFolder", "   "}}, true},
        {"run, nothing typed", 1, "run", {}, false},
        {"run, one character", 1, "run", {{"captureFolder", "c"}}, true},
        {"run, blanks", 1, "run", {{"captureFolder", "  "}}, true},
        {"join, nothing typed", 2, "join", {}, false},
        {"join, file 1 only", 2, "join", {{"file1", "a.txt"}}, false},
        {"join, file 2 only", 2, "join", {{"file2", "b.txt"}}, false},
        {"join, both files", 2, "join", {{"file1", "a"}, {"file2", "b"}}, true},
        {"join, blanks", 2, "join", {{"file1", " "}, {"file2", " "}}, true},
        {"check, nothing typed", 3, "check", {}, false},
        {"check, one character", 3, "check", {{"texturesFolder", "t"}}, true},
        {"check, blanks", 3, "check", {{"texturesFolder", " "}}, true},
        {"list, nothing typed", 4, "list", {}, false},
        {"list, one character", 4, "list", {{"texturesFolder", "t"}}, true},
        {"list, blanks", 4, "list", {{"texturesFolder", "  "}}, true},
    };
    for (const auto& c : cases) {
        CFakeDialogs dialogs;
        // A shared sheet would carry text over: "folder only" would find the level file typed by
        // the row before it, and the button would be enabled.
        CToolSheet sheet(dialogs);
        QWidget& page = *sheet.Tabs()->widget(c.tab);
        for (const CTyped& typed : c.typed) {
            QTest::keyClicks(Child<QLineEdit>(page, typed.field), QString::fromUtf8(typed.text));
        }
        EXPECT_EQ(Child<QPushButton>(page, c.action)->isEnabled(), c.enabled) << c.name;
        // The browse buttons stay enabled whatever the fields hold, since they are a way to fill
        // an empty one.
        for (const QPushButton* pButton : page.findChildren<QPushButton*>()) {
            if (pButton->objectName().startsWith("browse")) {
                EXPECT_TRUE(pButton->isEnabled()) << c.name;
            }
        }
    }
}

TEST_F(EnableRulesTest, DeletingTheLastCharacterDisablesTheButtonAgain) {
    CFakeDialogs dialogs;
    CToolSheet sheet(dialogs);
    QWidget& page = *sheet.Tabs()->widget(3);
    QLineEdit* pFolder = Child<QLineEdit>(page, "texturesFolder");
    QPushButton* pCheck = Child<QPushButton>(page, "check");

    QTest::keyClicks(pFolder, "p");
    EXPECT_TRUE(pCheck->isEnabled());
    // Backspace removes the only character, so the rule has to be applied again when a field
    // becomes empty, not just when it gains text.
    QTest::keyClick(pFolder, Qt::Key_Backspace);
    EXPECT_FALSE(pCheck->isEnabled());
}

TEST_F(EnableRulesTest, PastingIntoTheSecondFieldEnablesCapture) {
    CFakeDialogs dialogs;
    CToolSheet sheet(dialogs);
    QWidget& page = *sheet.Tabs()->widget(0);
    // With this field filled, the folder is the only thing missing, so the paste alone decides the
    // button's state.
    QTest::keyClicks(Child<QLineEdit>(page, "levelFile"), "LEVEL1.PHD");

    QApplication::clipboard()->setText("/home/me/captures");
    Child<QLineEdit>(page, "captureFolder")->paste();
    // Shows that the paste reached the field, so a failure of the next check points at the enable
    // rule and not at the clipboard.
    EXPECT_EQ(Child<QLineEdit>(page, "captureFolder")->text(), "/home/me/captures");
    EXPECT_TRUE(Child<QPushButton>(page, "capture")->isEnabled());
}

}  // namespace
}  // namespace ostrake::test
