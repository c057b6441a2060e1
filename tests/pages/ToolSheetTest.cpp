/*
 * Builds the tool sheet and its pages over faked dialogs and checks what a person would meet:
 * title, tabs, buttons, alignment and the way Tab moves. Tests of the whole window construct a
 * CToolSheet, while tests of one page get it from MakePage by caption and compare it with the
 * shared kPages table. Coverage has no row in that table, so it is met here only through the
 * sheet. Where the sheet runs modally, the action that closes it has to be registered before
 * exec() blocks.
 */
#include "pages/ToolSheet.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "PagesTestSupport.h"
#include "pages/PropertyPageBase.h"

namespace ostrake::test {
namespace {

class ToolSheetTest : public CWidgetTest {};

TEST_F(ToolSheetTest, SheetIsTitledWithTheVersionAndShowsSixTabsCaptureFirst) {
    CFakeDialogs dialogs;
    CToolSheet sheet(dialogs);

    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Ostrake v1.07"));
    QStringList captions;
    for (int i = 0; i < sheet.Tabs()->count(); ++i) {
        captions << sheet.Tabs()->tabText(i);
    }
    EXPECT_EQ(captions, QStringList({"Capture", "Generate", "Join", "Check", "List", "Coverage"}));
    EXPECT_EQ(sheet.Tabs()->currentIndex(), 0);
    EXPECT_EQ(sheet.Buttons()->standardButtons(),
              QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    // The flags above leave out buttons added with a text and role of their own, so the count is
    // what rules out a fourth button.
    EXPECT_EQ(sheet.Buttons()->buttons().size(), 3);
}

TEST_F(ToolSheetTest, OkCancelAndTheCloseBoxAllEndTheSheet) {
    static const struct {
        const char* name;
        std::function<void(CToolSheet&)> close;
    } cases[] = {
        {"OK", [](CToolSheet& s) { s.Buttons()->button(QDialogButtonBox::Ok)->click(); }},
        {"Cancel", [](CToolSheet& s) { s.Buttons()->button(QDialogButtonBox::Cancel)->click(); }},
        {"close box", [](CToolSheet& s) { s.close(); }},
    };
    for (const auto& c : cases) {
        CFakeDialogs dialogs;
        CToolSheet sheet(dialogs);
        bool closedWhileModal = false;
        // Registered before exec(), which does not return while the sheet is open. Comparing the
        // modal widget with the sheet makes sure that the action met the sheet and not some other
        // dialog.
        WhenModalOpens([&](QWidget* pModal) {
            closedWhileModal = pModal == &sheet;
            c.close(sheet);
        });
        sheet.exec();  // returns only once the sheet has closed
        // Without this, an exec() that returned at once would pass for a sheet closed by the row's
        // action.
        EXPECT_TRUE(closedWhileModal) << c.name;
        EXPECT_FALSE(sheet.isVisible()) << c.name;
    }
}

TEST_F(ToolSheetTest, FieldsLineUpOnEveryPage) {
    CFakeDialogs dialogs;
    CToolSheet sheet(dialogs);
    sheet.show();
    std::vector<int> lefts;
    for (int tab = 0; tab < sheet.Tabs()->count(); ++tab) {
        // A page has to be the current one before it is measured: a QTabWidget shows one page at a
        // time, and a hidden page may not have its final layout yet.
        sheet.Tabs()->setCurrentIndex(tab);
        QWidget* pPage = sheet.Tabs()->currentWidget();
        for (const QLineEdit* pEdit : pPage->findChildren<QLineEdit*>()) {
            // Positions are taken relative to the page, not to the direct parent, so fields nested
            // in a group box share one origin on all tabs.
            lefts.push_back(pEdit->mapTo(pPage, QPoint(0, 0)).x());
        }
    }
    // Two fields each on Capture, Join and Coverage and one each on Generate, Check and List make
    // nine. Stopping here on a wrong count also keeps lefts[0] valid below.
    ASSERT_EQ(lefts.size(), 9u);
    for (int left : lefts) {
        EXPECT_EQ(left, lefts[0]);
    }
}

// The labels also set the number of rows, and each row has a field and a Browse button. So
// tabOrder holds two names per label plus the action: five for Join, three for Generate. A new
// field needs an entry in both lists.
const struct {
    QString caption;
    QString group;
    QStringList labels;
    QString action;
    QStringList tabOrder;  // object names of the controls Tab visits, from the first field
} kPages[] = {
    {"Capture",
     "Capture textures from a level file",
     {"Level File:", "Capture folder:"},
     "Capture",
     {"levelFile", "browseLevelFile", "captureFolder", "browseFolder", "capture"}},
    {"Generate",
     "Generate equivalence file from capture folder",
     {"Capture folder:"},
     "Run",
     {"captureFolder", "browseFolder", "run"}},
    {"Join",
     "Join two equivalence files",
     {"File 1:", "File 2:"},
     "Join",
     {"file1", "browseFile1", "file2", "browseFile2", "join"}},
    {"Check",
     "Check a texture pack for repeated mappings",
     {"Textures folder:"},
     "Check",
     {"texturesFolder", "browseFolder", "check"}},
    {"List",
     "List the textures contained in a texture pack",
     {"Textures folder:"},
     "List",
     {"texturesFolder", "browseFolder", "list"}},
};

TEST_F(ToolSheetTest, PagesShowTheirGroupTextRightAlignedLabelsAndButtons) {
    for (const auto& c : kPages) {
        CFakeDialogs dialogs;
        std::unique_ptr<CPropertyPageBase> pPage = MakePage(c.caption, dialogs);
        EXPECT_EQ(pPage->Caption(), c.caption);

        const QList<QGroupBox*> groups = pPage->findChildren<QGroupBox*>();
        ASSERT_EQ(groups.size(), 1) << c.caption.toStdString();
        EXPECT_EQ(groups[0]->title(), c.group) << c.caption.toStdString();

        QStringList labels;
        // The labels come in the order of the object tree, so a page that creates its rows in
        // another order fails here even if it looks the same.
        for (const QLabel* pLabel : groups[0]->findChildren<QLabel*>()) {
            labels << WithoutMnemonic(pLabel->text());
            EXPECT_TRUE(pLabel->alignment() & Qt::AlignRight) << pLabel->text().toStdString();
        }
        EXPECT_EQ(labels, c.labels) << c.caption.toStdString();

        QStringList buttons;
        for (const QPushButton* pButton : pPage->findChildren<QPushButton*>()) {
            buttons << WithoutMnemonic(pButton->text());
        }
        QStringList expectedButtons;
        // One Browse per row, then the action: Join expects Browse, Browse, Join.
        for (int i = 0; i < c.labels.size(); ++i) {
            expectedButtons << "Browse";
        }
        expectedButtons << c.action;
        EXPECT_EQ(buttons, expectedButtons) << c.caption.toStdString();
    }
}

TEST_F(ToolSheetTest, TabVisitsEachRowInTurnAndThenTheActionButton) {
    for (const auto& c : kPages) {
        CFakeDialogs dialogs;
        std::unique_ptr<CPropertyPageBase> pPage = MakePage(c.caption, dialogs);
        QWidget* pFirst = Child<QWidget>(*pPage, c.tabOrder.first().toLatin1().constData());
        ASSERT_NE(pFirst, nullptr);

        QStringList visited;
        QWidget* pWidget = pFirst;
        // The focus chain is a ring that also holds labels and boxes, which the TabFocus test
        // leaves out. The walk ends back at the first field, or as soon as it has one stop more
        // than expected: with five expected, a sixth ends it and the comparison fails.
        do {
            if (pWidget->focusPolicy() & Qt::TabFocus) {
                visited << pWidget->objectName();
            }
            // Moves on for skipped widgets too; otherwise the first label in the chain would hold
            // the loop forever.
            pWidget = pWidget->nextInFocusChain();
        } while (pWidget != pFirst && visited.size() <= c.tabOrder.size());
        EXPECT_EQ(visited, c.tabOrder) << c.caption.toStdString();
    }
}

}  // namespace
}  // namespace ostrake::test
