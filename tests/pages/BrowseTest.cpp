// Browse buttons fill their own field through the pickers; a cancelled picker changes nothing.
#include <QtTest/QTest>

#include "PagesTestSupport.h"

namespace ostrake::test {
namespace {

class BrowseTest : public CWidgetTest {};

// Each page is tried with a fresh picker: first an answer, then a cancel, with the same
// expectations for field and button after both.
TEST_F(BrowseTest, FolderBrowseFillsTheFolderAndCancelKeepsIt) {
    static const struct {
        const char* page;
        const char* field;
        const char* action;
        // True where the folder is the only input the action needs. Capture also wants a level
        // file and Coverage its level files, so there the button stays disabled.
        bool enabledByFolderAlone;
    } cases[] = {
        {"Capture", "captureFolder", "capture", false}, {"Generate", "captureFolder", "run", true},
        {"Check", "texturesFolder", "check", true},     {"List", "texturesFolder", "list", true},
        {"Coverage", "packFolder", "coverage", false},
    };
    for (const auto& c : cases) {
        // Declared before the page that is handed it, and so destroyed after it.
        CFakeDialogs dialogs;
        std::unique_ptr<CPropertyPageBase> pPage = MakePage(c.page, dialogs);
        QLineEdit* pField = Child<QLineEdit>(*pPage, c.field);
        QPushButton* pAction = Child<QPushButton>(*pPage, c.action);

        dialogs.m_folderAnswer = "/home/me/Chosen Folder";
        QTest::mouseClick(Child<QPushButton>(*pPage, "browseFolder"), Qt::LeftButton);
        EXPECT_EQ(dialogs.m_folderRequests, 1) << c.page;
        EXPECT_EQ(pField->text(), "/home/me/Chosen Folder") << c.page;
        EXPECT_EQ(pAction->isEnabled(), c.enabledByFolderAlone) << c.page;

        // No answer stands for a cancelled picker. The request count rising to 2 shows that the
        // picker did open, so the unchanged text is due to the cancel and not to a click that went
        // nowhere.
        dialogs.m_folderAnswer.reset();
        QTest::mouseClick(Child<QPushButton>(*pPage, "browseFolder"), Qt::LeftButton);
        EXPECT_EQ(dialogs.m_folderRequests, 2) << c.page;
        EXPECT_EQ(pField->text(), "/home/me/Chosen Folder") << c.page;
        EXPECT_EQ(pAction->isEnabled(), c.enabledByFolderAlone) << c.page;
    }
}

TEST_F(BrowseTest, LevelBrowseOffersLevelFilesAndFillsOnlyTheLevelFile) {
    CFakeDialogs dialogs;
    std::unique_ptr<CPropertyPageBase> pPage = MakePage("Capture", dialogs);
    // Typed beforehand, so that a picker writing into the wrong field would be noticed, and so
    // that the level file is the last input Capture waits for.
    QTest::keyClicks(Child<QLineEdit>(*pPage, "captureFolder"), "/captures");

    dialogs.m_fileAnswer = std::vector<std::string>{"/levels/LEVEL1.PHD"};
    QTest::mouseClick(Child<QPushButton>(*pPage, "browseLevelFile"), Qt::LeftButton);
    // Asserted because the next line reads element 0.
    ASSERT_EQ(dialogs.m_fileFilters.size(), 1u);
    EXPECT_EQ(dialogs.m_fileFilters[0], QStringList({"Level File (*.phd *.tub)", "All files (*)"}));
    EXPECT_EQ(Child<QLineEdit>(*pPage, "levelFile")->text(), "/levels/LEVEL1.PHD");
    EXPECT_EQ(Child<QLineEdit>(*pPage, "captureFolder")->text(), "/captures");
    EXPECT_TRUE(Child<QPushButton>(*pPage, "capture")->isEnabled());

    dialogs.m_fileAnswer.reset();
    QTest::mouseClick(Child<QPushButton>(*pPage, "browseLevelFile"), Qt::LeftButton);
    EXPECT_EQ(Child<QLineEdit>(*pPage, "levelFile")->text(), "/levels/LEVEL1.PHD");
    EXPECT_TRUE(Child<QPushButton>(*pPage, "capture")->isEnabled());
}

TEST_F(BrowseTest, JoinBrowseFillsItsOwnFileAndJoinNeedsBoth) {
    CFakeDialogs dialogs;
    std::unique_ptr<CPropertyPageBase> pPage = MakePage("Join", dialogs);
    QPushButton* pJoin = Child<QPushButton>(*pPage, "join");

    // The second file is chosen first: this tells the two buttons apart and shows that one file is
    // not enough for Join.
    dialogs.m_fileAnswer = std::vector<std::string>{"/packs/b.txt"};
    QTest::mouseClick(Child<QPushButton>(*pPage, "browseFile2"), Qt::LeftButton);
    EXPECT_EQ(Child<QLineEdit>(*pPage, "file1")->text(), "");
    EXPECT_EQ(Child<QLineEdit>(*pPage, "file2")->text(), "/packs/b.txt");
    EXPECT_FALSE(pJoin->isEnabled());

    // Cancelling on a field that is still empty must leave it empty and Join disabled.
    dialogs.m_fileAnswer.reset();
    QTest::mouseClick(Child<QPushButton>(*pPage, "browseFile1"), Qt::LeftButton);
    EXPECT_EQ(Child<QLineEdit>(*pPage, "file1")->text(), "");
    EXPECT_FALSE(pJoin->isEnabled());

    dialogs.m_fileAnswer = std::vector<std::string>{"/packs/a.txt"};
    QTest::mouseClick(Child<QPushButton>(*pPage, "browseFile1"), Qt::LeftButton);
    EXPECT_EQ(Child<QLineEdit>(*pPage, "file1")->text(), "/packs/a.txt");
    EXPECT_EQ(Child<QLineEdit>(*pPage, "file2")->text(), "/packs/b.txt");
    EXPECT_TRUE(pJoin->isEnabled());

    // Equivalence files have no fixed extension: the Join pickers show every file.
    ASSERT_EQ(dialogs.m_fileFilters.size(), 3u);
    for (const QStringList& filters : dialogs.m_fileFilters) {
        EXPECT_TRUE(filters.isEmpty());
    }
}

}  // namespace
}  // namespace ostrake::test
