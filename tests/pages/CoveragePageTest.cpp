// The Coverage page: its fields and enable rule, the table and picture a run leaves, the hover
// text of the picture and the button that opens the HTML report.
#include "pages/PropertyPageCoverage.h"

#include <QLabel>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "PagesTestSupport.h"
#include "pack/MappingFile.h"
#include "platform/Md5.h"
#include "support/ImageBuilder.h"
#include "support/LevelBuilder.h"
#include "support/PackBuilder.h"
#include "support/TestFiles.h"

namespace ostrake::test {
namespace {

class CoveragePageTest : public CWidgetTest {};

std::string Key(const CLevelBuilder& level, int tile) {
    const std::vector<std::uint8_t>& pixels = level.m_tiles[static_cast<std::size_t>(tile)];
    return CMappingFile::KeyFromDigest(ComputeMd5(pixels.data(), pixels.size()));
}

TEST_F(CoveragePageTest, LevelFilesAreAPathListAndTheButtonWaitsForBoth) {
    CFakeDialogs dialogs;
    CPropertyPageCoverage page(dialogs);
    QPushButton* pCoverage = Child<QPushButton>(page, "coverage");
    EXPECT_FALSE(pCoverage->isEnabled());
    QTest::keyClicks(Child<QLineEdit>(page, "packFolder"), "pack");
    EXPECT_FALSE(pCoverage->isEnabled());
    QTest::keyClicks(Child<QLineEdit>(page, "levelFiles"), "\"a.phd\" \"b dir/c.phd\"");
    EXPECT_TRUE(pCoverage->isEnabled());
    EXPECT_EQ(page.LevelFiles(), (std::vector<std::string>{"a.phd", "b dir/c.phd"}));

    dialogs.m_fileAnswer = std::vector<std::string>{"/x/d.tub", "/x/e.phd"};
    QTest::mouseClick(Child<QPushButton>(page, "browseLevelFiles"), Qt::LeftButton);
    EXPECT_EQ(page.LevelFiles(), (std::vector<std::string>{"/x/d.tub", "/x/e.phd"}));
}

TEST_F(CoveragePageTest, RunShowsLevelsPagesPictureAndOpensTheReport) {
    CTempDir dir;
    CLevelBuilder level;
    level.AddTile(1);
    level.AddTile(2);
    level.AddObjectTexture(0, 0, 0, 31, 15);    // supplied
    level.AddObjectTexture(0, 64, 64, 95, 95);  // missing
    level.AddObjectTexture(1, 10, 10, 20, 20);  // missing
    level.WriteTo(dir / "LEVEL1.PHD", false);
    const std::string key = Key(level, 0);
    CPackBuilder pack(dir / "pack");
    CBmpLayout bmp;
    bmp.width = 32;
    bmp.height = 16;
    pack.AddFile(key + "/(0--32)(0--16).bmp", BuildBmp(bmp));

    CFakeDialogs dialogs;
    dialogs.m_outputAnswer = dir / "coverage.txt";
    CPropertyPageCoverage page(dialogs);
    std::vector<QUrl> opened;
    page.m_openUrl = [&opened](const QUrl& url) { opened.push_back(url); };
    QTest::keyClicks(Child<QLineEdit>(page, "packFolder"), QString::fromStdString(pack.Path()));
    QTest::keyClicks(Child<QLineEdit>(page, "levelFiles"),
                     QString::fromStdString(dir / "LEVEL1.PHD"));
    QPushButton* pOpen = Child<QPushButton>(page, "openReport");
    EXPECT_FALSE(pOpen->isEnabled());
    EXPECT_TRUE(Child<QWidget>(page, "results")->isHidden());  // no room taken before a run
    QTest::mouseClick(Child<QPushButton>(page, "coverage"), Qt::LeftButton);
    EXPECT_FALSE(Child<QWidget>(page, "results")->isHidden());

    EXPECT_EQ(dialogs.m_messages,
              (std::vector<std::string>{"Pack supplies 1 of 3 rectangles (33%) used by 1 level"}));
    EXPECT_EQ(Child<QLabel>(page, "total")->text().toStdString(), dialogs.m_messages[0]);
    QTreeWidget* pTable = page.Table();
    ASSERT_EQ(pTable->topLevelItemCount(), 1);
    const QTreeWidgetItem* pLevel = pTable->topLevelItem(0);
    EXPECT_EQ(pLevel->text(0), "LEVEL1");
    EXPECT_EQ(pLevel->text(2), "3");
    EXPECT_EQ(pLevel->text(3), "1");
    EXPECT_EQ(pLevel->text(5), "2");
    ASSERT_EQ(pLevel->childCount(), 2);
    EXPECT_EQ(pTable->currentItem(), pLevel->child(0));  // the first page is shown at once
    QTreeWidgetItem* pPage = pLevel->child(key < Key(level, 1) ? 0 : 1);
    EXPECT_EQ(pPage->text(0).toStdString(), key);
    EXPECT_EQ(pPage->text(2), "2");
    pTable->setCurrentItem(pPage);

    CCoveragePictureView* pPicture = page.Picture();
    EXPECT_EQ(pPicture->ToolTipAt(QPoint(10, 10)).toStdString(),
              key + "\\(0--32)(0--16): supplied");
    EXPECT_EQ(pPicture->ToolTipAt(QPoint(2 * 70, 2 * 90)).toStdString(),
              key + "\\(64--96)(64--96): missing");
    EXPECT_TRUE(pPicture->ToolTipAt(QPoint(2 * 40, 2 * 40)).isEmpty());

    ASSERT_TRUE(pOpen->isEnabled());
    QTest::mouseClick(pOpen, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened[0].toLocalFile().toStdString(), dir / "coverage.html");
    EXPECT_TRUE(FileExists(dir / "coverage.html"));
}

}  // namespace
}  // namespace ostrake::test
