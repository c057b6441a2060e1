// Fields that follow the work: remembered between runs, shared where pages read the same
// folder, and pickers that open where the field points or where the last one was.
#include <QTabWidget>
#include <QtTest/QTest>

#include "PagesTestSupport.h"
#include "pages/ToolSheet.h"

namespace ostrake::test {
namespace {

class RememberTest : public CWidgetTest {};

// Makes the tab current first, so that the field is on the page in view when keys are sent to it.
// The tab stays current afterwards, which callers may use.
QLineEdit* Field(CToolSheet& sheet, int tab, const char* name) {
    sheet.Tabs()->setCurrentIndex(tab);
    return Child<QLineEdit>(*sheet.Tabs()->currentWidget(), name);
}

// The two captureFolder entries differ on purpose, to show that tabs 0 and 1 keep separate values.
// The texturesFolder of tab 3 is left out because it must follow the one typed on tab 4.
const struct {
    int tab;
    const char* field;
    const char* text;
} kTyped[] = {
    {0, "levelFile", "\"/levels/LEVEL1.PHD\" \"/levels/LEVEL2.PHD\""},
    {0, "captureFolder", "/work"},
    {1, "captureFolder", "/work/Capture"},
    {2, "file1", "/equiv/a.txt"},
    {2, "file2", "/equiv/b.txt"},
    {4, "texturesFolder", "/packs/mine"},
};

TEST_F(RememberTest, FieldsComeBackInTheNextSheetHoweverItClosed) {
    static const struct {
        const char* name;
        std::function<void(CToolSheet&)> close;
    } closes[] = {
        {"OK", [](CToolSheet& s) { s.accept(); }},
        {"Cancel", [](CToolSheet& s) { s.reject(); }},
        {"close box", [](CToolSheet& s) { s.close(); }},
    };
    for (const auto& c : closes) {
        {
            CFakeDialogs dialogs;
            CToolSheet sheet(dialogs);
            sheet.show();
            for (const auto& t : kTyped) {
                QLineEdit* pEdit = Field(sheet, t.tab, t.field);
                // From the second round on the sheet opens with the fields remembered from the
                // round before, and typing would add to them.
                pEdit->clear();
                QTest::keyClicks(pEdit, t.text);
            }
            c.close(sheet);
        }
        // The first sheet is already destroyed here, so the next one can get the texts only from
        // what was stored.
        CFakeDialogs dialogs;
        CToolSheet next(dialogs);
        for (const auto& t : kTyped) {
            EXPECT_EQ(Field(next, t.tab, t.field)->text(), t.text) << c.name << " " << t.field;
        }
        // Nothing was typed on tab 3; its value comes from tab 4.
        EXPECT_EQ(Field(next, 3, "texturesFolder")->text(), "/packs/mine") << c.name;
        // Restored fields must count like typed ones: the button is enabled without a key being
        // pressed in this sheet.
        EXPECT_TRUE(Child<QPushButton>(*next.Tabs()->widget(0), "capture")->isEnabled()) << c.name;
    }
}

TEST_F(RememberTest, CheckAndListShareThePackFolder) {
    CFakeDialogs dialogs;
    CToolSheet sheet(dialogs);
    QTest::keyClicks(Field(sheet, 3, "texturesFolder"), "/packs/one");
    EXPECT_EQ(Field(sheet, 4, "texturesFolder")->text(), "/packs/one");
    QLineEdit* pList = Field(sheet, 4, "texturesFolder");
    // Holds "/packs/one" from the other tab by now, so it is emptied before the opposite direction
    // is tried.
    pList->clear();
    QTest::keyClicks(pList, "/packs/two");
    EXPECT_EQ(Field(sheet, 3, "texturesFolder")->text(), "/packs/two");
    // The Field call on the line above left tab 3 current, so this is the page with the "check"
    // button.
    EXPECT_TRUE(Child<QPushButton>(*sheet.Tabs()->currentWidget(), "check")->isEnabled());
}

TEST_F(RememberTest, PickersOpenWhereTheFieldPointsElseWhereTheLastOneEnded) {
    // Lives across both blocks, so the start folders of both pages end up in one list and the
    // preset answers still hold for the second page.
    CFakeDialogs dialogs;
    {
        std::unique_ptr<CPropertyPageBase> pPage = MakePage("Capture", dialogs);
        // No answer is preset yet, so this picker is cancelled. It must not count as a place where
        // one ended: the next click starts from "" again.
        QTest::mouseClick(Child<QPushButton>(*pPage, "browseLevelFile"), Qt::LeftButton);
        dialogs.m_fileAnswer =
            std::vector<std::string>{"/games/tr1/data/LEVEL1.PHD", "/games/tr1/data/LEVEL2.PHD"};
        QTest::mouseClick(Child<QPushButton>(*pPage, "browseLevelFile"), Qt::LeftButton);
        EXPECT_EQ(Child<QLineEdit>(*pPage, "levelFile")->text(),
                  "\"/games/tr1/data/LEVEL1.PHD\" \"/games/tr1/data/LEVEL2.PHD\"");
        // The field now names two files, and the picker should open in the folder that holds them,
        // "/games/tr1/data".
        QTest::mouseClick(Child<QPushButton>(*pPage, "browseLevelFile"), Qt::LeftButton);
        dialogs.m_folderAnswer = "/captures/run 1";
        QTest::mouseClick(Child<QPushButton>(*pPage, "browseFolder"), Qt::LeftButton);
        // The first click had an empty field and started from ""; this one starts from the folder
        // just chosen.
        QTest::mouseClick(Child<QPushButton>(*pPage, "browseFolder"), Qt::LeftButton);
        EXPECT_EQ(dialogs.m_fileSeveral, std::vector<bool>({true, true, true}));
    }
    {
        // A new page whose fields were emptied: the pickers open where they last ended.
        std::unique_ptr<CPropertyPageBase> pPage = MakePage("Capture", dialogs);
        // The new page comes up with its remembered fields filled in. They are emptied so that
        // only the last picker's folder is left to go by.
        Child<QLineEdit>(*pPage, "levelFile")->clear();
        Child<QLineEdit>(*pPage, "captureFolder")->clear();
        QTest::mouseClick(Child<QPushButton>(*pPage, "browseLevelFile"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(*pPage, "browseFolder"), Qt::LeftButton);
    }
    // In order: a cancelled file pick, a first pick, one from the filled field, two folder picks,
    // then one of each on the new page. The files' folder and the chosen folder are remembered
    // apart, as the last two entries show.
    EXPECT_EQ(dialogs.m_startFolders,
              std::vector<std::string>({"", "", "/games/tr1/data", "", "/captures/run 1",
                                        "/games/tr1/data", "/captures/run 1"}));
}

}  // namespace
}  // namespace ostrake::test
