// The Coverage page: its fields and enable rule, the table and picture a run leaves, the hover
// text of the picture and the button that opens the HTML report.
#include "pages/PropertyPageCoverage.h"

#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "PagesTestSupport.h"
#include "coverage/CoverageReport.h"
#include "pack/MappingFile.h"
#include "platform/Md5.h"
#include "support/ImageBuilder.h"
#include "support/LevelBuilder.h"
#include "support/PackBuilder.h"
#include "support/TestFiles.h"

namespace ostrake::test {
namespace {

class CoveragePageTest : public CWidgetTest {};

// The name of a page's folder in a pack, made from the MD5 of the tile's pixel bytes as the
// builder holds them. The tile must have been added already, as the index is not checked.
std::string Key(const CLevelBuilder& level, int tile) {
    const std::vector<std::uint8_t>& pixels = level.m_tiles[static_cast<std::size_t>(tile)];
    return CMappingFile::KeyFromDigest(ComputeMd5(pixels.data(), pixels.size()));
}

TEST_F(CoveragePageTest, LevelFilesAreAPathListAndTheButtonWaitsForBoth) {
    CFakeDialogs dialogs;
    CPropertyPageCoverage page(dialogs);
    QPushButton* pCoverage = Child<QPushButton>(page, "coverage");
    EXPECT_FALSE(pCoverage->isEnabled());
    // One filled field must not enable the button; the level files typed next complete the input.
    QTest::keyClicks(Child<QLineEdit>(page, "packFolder"), "pack");
    EXPECT_FALSE(pCoverage->isEnabled());
    // The quotes keep the blank inside "b dir/c.phd" from splitting the path, so two files come
    // out and not three.
    QTest::keyClicks(Child<QLineEdit>(page, "levelFiles"), "\"a.phd\" \"b dir/c.phd\"");
    EXPECT_TRUE(pCoverage->isEnabled());
    EXPECT_EQ(page.LevelFiles(), (std::vector<std::string>{"a.phd", "b dir/c.phd"}));

    // Chosen files replace the list typed before; they are not added to it.
    dialogs.m_fileAnswer = std::vector<std::string>{"/x/d.tub", "/x/e.phd"};
    QTest::mouseClick(Child<QPushButton>(page, "browseLevelFiles"), Qt::LeftButton);
    EXPECT_EQ(page.LevelFiles(), (std::vector<std::string>{"/x/d.tub", "/x/e.phd"}));
}

TEST_F(CoveragePageTest, RunShowsLevelsPagesPictureAndOpensTheReport) {
    CTempDir dir;
    CLevelBuilder level;
    level.AddTile(1);
    level.AddTile(2);
    // The corners given here are inclusive, while the pack's names give the end as one past the
    // last pixel: 0 to 31 by 0 to 15 becomes (0--32)(0--16), the name of the image added below.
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
    // The answer to the save dialog. The HTML report is expected beside it under the same base
    // name, coverage.html.
    dialogs.m_outputAnswer = dir / "coverage.txt";
    CPropertyPageCoverage page(dialogs);
    std::vector<QUrl> opened;
    // Replaces the opening of links, so that the test records the address and starts no browser.
    page.m_openUrl = [&opened](const QUrl& url) { opened.push_back(url); };
    QTest::keyClicks(Child<QLineEdit>(page, "packFolder"), QString::fromStdString(pack.Path()));
    QTest::keyClicks(Child<QLineEdit>(page, "levelFiles"),
                     QString::fromStdString(dir / "LEVEL1.PHD"));
    QPushButton* pOpen = Child<QPushButton>(page, "openReport");
    EXPECT_FALSE(pOpen->isEnabled());
    EXPECT_TRUE(Child<QWidget>(page, "results")->isHidden());  // no room taken before a run
    QTest::mouseClick(Child<QPushButton>(page, "coverage"), Qt::LeftButton);
    EXPECT_FALSE(Child<QWidget>(page, "results")->isHidden());

    // One of the three rectangles has an image: 1 / 3 is shown as 33% and the other 2 are missing.
    EXPECT_EQ(dialogs.m_messages,
              (std::vector<std::string>{"Pack supplies 1 of 3 rectangles (33%) used by 1 level; "
                                        "0 partly, 2 missing, 0 problems"}));
    EXPECT_EQ(Child<QLabel>(page, "lastResult")->text().toStdString(),
              "Last run: " + dialogs.m_messages[0]);
    QTreeWidget* pTable = page.Table();
    ASSERT_EQ(pTable->topLevelItemCount(), 1);
    const QTreeWidgetItem* pLevel = pTable->topLevelItem(0);
    EXPECT_EQ(pLevel->text(0), "LEVEL1");
    // Column 2 holds the rectangles used, column 3 those supplied and column 5 those missing.
    EXPECT_EQ(pLevel->text(2), "3");
    EXPECT_EQ(pLevel->text(3), "1");
    EXPECT_EQ(pLevel->text(5), "2");
    ASSERT_EQ(pLevel->childCount(), 2);
    EXPECT_EQ(pTable->currentItem(), pLevel->child(0));  // the first page is shown at once
    // The pages are listed in the order of their keys, which are digests, so the position of the
    // first tile is worked out by comparing the two keys.
    QTreeWidgetItem* pPage = pLevel->child(key < Key(level, 1) ? 0 : 1);
    EXPECT_EQ(pPage->text(0).toStdString(), key);
    EXPECT_EQ(pPage->text(2), "2");
    pTable->setCurrentItem(pPage);

    CCoveragePictureView* pPicture = page.Picture();
    // The picture is drawn at twice the page's size, so point (10, 10) is page pixel (5, 5),
    // inside the supplied rectangle.
    EXPECT_EQ(pPicture->ToolTipAt(QPoint(10, 10)).toStdString(),
              key + "\\(0--32)(0--16): supplied");
    EXPECT_EQ(pPicture->ToolTipAt(QPoint(2 * 70, 2 * 90)).toStdString(),
              key + "\\(64--96)(64--96): missing");
    // Page pixel (40, 40) lies in neither rectangle of this page, so there is no text.
    EXPECT_TRUE(pPicture->ToolTipAt(QPoint(2 * 40, 2 * 40)).isEmpty());

    ASSERT_TRUE(pOpen->isEnabled());
    QTest::mouseClick(pOpen, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened[0].toLocalFile().toStdString(), dir / "coverage.html");
    EXPECT_TRUE(FileExists(dir / "coverage.html"));
}

// A level of two pages against a pack whose one image cannot be read.
struct CCoverageFixture {
    // Lays out the files that the tests share: LEVEL1.PHD with three rectangles on two pages,
    // OTHER.PHD with a single one, and a pack holding one broken image. The tests do the runs
    // themselves.
    CCoverageFixture() {
        level.AddTile(1);
        level.AddTile(2);
        level.AddObjectTexture(0, 0, 0, 31, 15);    // supplied, by an unreadable image
        level.AddObjectTexture(0, 64, 64, 95, 95);  // missing
        level.AddObjectTexture(1, 10, 10, 20, 20);  // missing
        level.WriteTo(dir / "LEVEL1.PHD", false);
        // Its single rectangle has no image in the pack, which gives it a count of missing ones
        // different from LEVEL1's.
        CLevelBuilder other;
        other.AddTile(3);
        other.AddObjectTexture(0, 0, 0, 15, 15);
        other.WriteTo(dir / "OTHER.PHD", false);
        key = Key(level, 0);
        CPackBuilder pack(dir / "pack");
        // The name fits the first rectangle, which therefore counts as supplied, while the content
        // makes it a problem. The path returned is what the page is expected to show.
        broken = pack.AddFile(key + "/(0--32)(0--16).bmp", "BM not an image");
        dialogs.m_outputAnswer = dir / "coverage.txt";
    }

    // setText replaces the earlier input, so Run can be called again on the same page. Several
    // levels are given as one string of quoted paths.
    void Run(CPropertyPageCoverage& page, const std::string& levels) {
        Child<QLineEdit>(page, "packFolder")->setText(QString::fromStdString(dir / "pack"));
        Child<QLineEdit>(page, "levelFiles")->setText(QString::fromStdString(levels));
        QTest::mouseClick(Child<QPushButton>(page, "coverage"), Qt::LeftButton);
    }

    // Declared first and so destroyed last: the folder outlives the other members.
    CTempDir dir;
    CLevelBuilder level;
    std::string key;
    std::string broken;
    CFakeDialogs dialogs;
};

TEST_F(CoveragePageTest, ProblemsHaveTheirOwnOutlineTooltipListAndCount) {
    CCoverageFixture f;
    CPropertyPageCoverage page(f.dialogs);
    f.Run(page, f.dir / "LEVEL1.PHD");
    ASSERT_EQ(f.dialogs.m_messages.size(), 1U);
    // Only the part from the semicolon on is compared. A single problem is worded "1 problem",
    // without the plural.
    EXPECT_EQ(f.dialogs.m_messages[0].substr(f.dialogs.m_messages[0].find(';')),
              "; 0 partly, 2 missing, 1 problem");
    QTreeWidget* pProblems = page.Problems();
    ASSERT_EQ(pProblems->topLevelItemCount(), 1);
    EXPECT_EQ(pProblems->topLevelItem(0)->text(0), "Unreadable image");
    EXPECT_EQ(pProblems->topLevelItem(0)->text(1).toStdString(), f.broken);
    EXPECT_EQ(Child<QLabel>(page, "problemsTitle")->text(), "Problems: 1");

    const CCoverageResult& result = page.Result();
    // Which of the two pages comes first depends on their digests, so the index is looked up by
    // key.
    const std::size_t index = result.pages[0].key == f.key ? 0 : 1;
    QTreeWidgetItem* pLevel = page.Table()->topLevelItem(0);
    // Selects the row by its key, for the same reason; the picture then shows that page.
    for (int i = 0; i < pLevel->childCount(); ++i) {
        if (pLevel->child(i)->text(0).toStdString() == f.key) {
            page.Table()->setCurrentItem(pLevel->child(i));
        }
    }
    // The rectangle stays "supplied" and the problem is added behind it, with the file and the
    // reason.
    EXPECT_EQ(page.Picture()->ToolTipAt(QPoint(10, 10)).toStdString(),
              f.key + "\\(0--32)(0--16): supplied; Unreadable image: " + f.broken +
                  ": no reader can read it");
    EXPECT_EQ(result.pages[index].rects[0].problem.empty(), false);
}

// The results are laid out only after the small window is shown, so the limits at the end cover
// the page with a run's table and picture in it.
TEST_F(CoveragePageTest, ResultsLieInAMovableSplitWithTheirOwnScrolling) {
    CCoverageFixture f;
    CPropertyPageCoverage page(f.dialogs);
    page.resize(500, 300);
    page.show();
    f.Run(page, f.dir / "LEVEL1.PHD");
    QSplitter* pSplit = page.Split();
    // The split is asserted before it is used, since the checks after it go through the pointer.
    ASSERT_NE(pSplit, nullptr);
    EXPECT_EQ(pSplit->orientation(), Qt::Horizontal);
    EXPECT_EQ(pSplit->count(), 2);
    // The picture scrolls below the switch between "Original" and "With the pack".
    auto* pScroll = pSplit->widget(1)->findChild<QScrollArea*>(QStringLiteral("pictureScroll"));
    ASSERT_NE(pScroll, nullptr);
    EXPECT_EQ(pScroll->widget(), page.Picture());
    // The results ask for little room of their own: the window can be made small again.
    EXPECT_LE(page.minimumSizeHint().width(), 600);
    // The limits keep the results from forcing a large window: the table and picture must scroll
    // instead of asking for their full size.
    EXPECT_LE(Child<QWidget>(page, "results")->minimumSizeHint().height(), 200);
}

TEST_F(CoveragePageTest, TableSortsByTheNumberOfAColumn) {
    CCoverageFixture f;
    CPropertyPageCoverage page(f.dialogs);
    // The / binds more tightly than the +, so each path is complete before the quotes are put
    // around it.
    f.Run(page, "\"" + f.dir / "LEVEL1.PHD" + "\" \"" + f.dir / "OTHER.PHD" + "\"");
    QTreeWidget* pTable = page.Table();
    ASSERT_EQ(pTable->topLevelItemCount(), 2);
    EXPECT_EQ(pTable->topLevelItem(0)->text(0), "LEVEL1");  // in the order given at first
    pTable->sortByColumn(5, Qt::AscendingOrder);            // missing: OTHER 1, LEVEL1 2
    EXPECT_EQ(pTable->topLevelItem(0)->text(0), "OTHER");
    // Sorting the other way must bring LEVEL1 back to the top, which shows that the direction is
    // followed.
    pTable->sortByColumn(5, Qt::DescendingOrder);
    EXPECT_EQ(pTable->topLevelItem(0)->text(0), "LEVEL1");
}

TEST_F(CoveragePageTest, ResultsOfEarlierInputAreMarkedOrClearedAndComeBackAfterARestart) {
    CCoverageFixture f;
    // Kept outside the block, as it is compared with the label of the page made after the first
    // one is gone.
    std::string message;
    {
        // The end of this block destroys the page, which plays the part of closing the program;
        // the page made after it must find the result again without a run.
        CPropertyPageCoverage page(f.dialogs);
        f.Run(page, f.dir / "LEVEL1.PHD");
        message = f.dialogs.m_messages.at(0);
        QWidget* pResults = Child<QWidget>(page, "results");
        EXPECT_TRUE(pResults->isEnabled());
        // Other input in a field: what is shown belongs to the earlier run.
        Child<QLineEdit>(page, "levelFiles")->setText(QString::fromStdString(f.dir / "OTHER.PHD"));
        // Results of other input are disabled, not removed, and the label changes from "Last run"
        // to "Earlier run".
        EXPECT_FALSE(pResults->isEnabled());
        EXPECT_EQ(Child<QLabel>(page, "lastResult")->text().toStdString(),
                  "Earlier run: " + message);
    }
    // After a restart the last successful result is back, with its report and, once the event
    // loop runs, its table; but not for fields that another run's input replaced.
    CPropertyPageCoverage page(f.dialogs);
    QLabel* pLast = Child<QLabel>(page, "lastResult");
    EXPECT_EQ(pLast->text().toStdString(), "Last run: " + message);
    // The label is there as soon as the page is made, but the table is not filled until the event
    // loop has run once; the empty table here and the filled one below pin down that order.
    EXPECT_EQ(page.Table()->topLevelItemCount(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(page.Table()->topLevelItemCount(), 1);
    EXPECT_EQ(page.Table()->topLevelItem(0)->text(0), "LEVEL1");
    EXPECT_FALSE(Child<QWidget>(page, "results")->isHidden());
    EXPECT_EQ(page.Result().levels.size(), 1U);
    {
        CPropertyPageCoverage other(f.dialogs);
        // The input is changed before the event loop gets to fill the table, and the pending
        // result must then be left out.
        Child<QLineEdit>(other, "levelFiles")->setText(QString::fromStdString(f.dir / "OTHER.PHD"));
        QCoreApplication::processEvents();
        EXPECT_EQ(other.Table()->topLevelItemCount(), 0);
    }
    std::vector<QUrl> opened;
    page.m_openUrl = [&opened](const QUrl& url) { opened.push_back(url); };
    QPushButton* pOpen = Child<QPushButton>(page, "openReport");
    // The button has to work from the restored result alone, as this page has not run anything
    // yet.
    ASSERT_TRUE(pOpen->isEnabled());
    QTest::mouseClick(pOpen, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1U);
    EXPECT_EQ(opened[0].toLocalFile().toStdString(), f.dir / "coverage.html");

    // A run that fails leaves no table behind, and the result shown is an earlier one even for
    // the same input.
    f.Run(page, f.dir / "LEVEL1.PHD");
    // The good run comes first so that there are visible results for the failing run to take away.
    EXPECT_FALSE(Child<QWidget>(page, "results")->isHidden());
    f.Run(page, f.dir / "GONE.PHD");
    EXPECT_TRUE(Child<QWidget>(page, "results")->isHidden());
    EXPECT_EQ(page.Table()->topLevelItemCount(), 0);
    // The failing run does not replace the remembered message, but it does turn "Last run" into
    // "Earlier run".
    EXPECT_EQ(pLast->text().toStdString(), "Earlier run: " + message);
    // Going back to the input of the good run does not make it the last run again, because the
    // failed one came later.
    Child<QLineEdit>(page, "levelFiles")->setText(QString::fromStdString(f.dir / "LEVEL1.PHD"));
    EXPECT_EQ(pLast->text().toStdString(), "Earlier run: " + message);
}

TEST_F(CoveragePageTest, PackAndLevelsAreCheckedBeforeTheSaveDialog) {
    CCoverageFixture f;
    CPropertyPageCoverage page(f.dialogs);
    f.Run(page, "\"" + f.dir / "LEVEL1.PHD" + "\" \"" + f.dir / "GONE.PHD" + "\"");
    // No default name was ever asked for, so the save dialog did not open: the missing level was
    // found before it.
    EXPECT_TRUE(f.dialogs.m_outputDefaults.empty());
    ASSERT_EQ(f.dialogs.m_messages.size(), 1U);
    const std::string& failure = f.dialogs.m_messages[0];
    // Compares the end of the message with the path, so the wording in front of it is left open.
    EXPECT_EQ(failure.substr(failure.size() - (f.dir / "GONE.PHD").size()), f.dir / "GONE.PHD")
        << failure;
}

// A 24-bit bitmap of one colour.
std::string PlainBmp(int width, int height, std::uint32_t rgb) {
    CBmpLayout bmp;
    bmp.width = width;
    bmp.height = height;
    // One value for each pixel; the cast comes first so that the product is computed as
    // std::size_t.
    bmp.pixels.assign(static_cast<std::size_t>(width) * height, rgb);
    return BuildBmp(bmp);
}

// Goes through the life of a pack image: a wrong one is reported and marked, then corrected on
// disk, and the page follows without a new run.
TEST_F(CoveragePageTest, WithThePackShowsItsImagesMarksUnlikeOnesAndFollowsChanges) {
    CTempDir dir;
    CLevelBuilder level;  // a black page
    level.AddTile(1);
    level.AddObjectTexture(0, 0, 0, 31, 15);
    level.AddObjectTexture(0, 64, 64, 95, 95);
    level.WriteTo(dir / "LEVEL1.PHD", false);
    const std::string key = Key(level, 0);
    CPackBuilder pack(dir / "pack");
    // White where black is: saved under the wrong name.
    pack.AddFile(key + "/(0--32)(0--16).bmp", PlainBmp(64, 32, 0xFFFFFF));

    CFakeDialogs dialogs;
    dialogs.m_outputAnswer = dir / "coverage.txt";
    CPropertyPageCoverage page(dialogs);
    QTest::keyClicks(Child<QLineEdit>(page, "packFolder"), QString::fromStdString(pack.Path()));
    QTest::keyClicks(Child<QLineEdit>(page, "levelFiles"),
                     QString::fromStdString(dir / "LEVEL1.PHD"));
    QTest::mouseClick(Child<QPushButton>(page, "coverage"), Qt::LeftButton);
    CCoveragePictureView* pPicture = page.Picture();
    // A page must be on show right after the run, without a click in the table; the pixel checks
    // below depend on it.
    ASSERT_NE(pPicture->Page(), nullptr);
    // At twice the page's size this is page pixel (16, 8), the middle of the rectangle.
    const QPoint inside(32, 16);  // inside (0--32)(0--16), away from its outline
    // The mask drops the alpha byte, so only the colour is compared. The level's own black is
    // shown first, not the pack's white.
    EXPECT_EQ(pPicture->Image().pixel(inside) & 0xFFFFFFU, 0U);
    EXPECT_EQ(pPicture->ToolTipAt(inside).toStdString(),
              key + "\\(0--32)(0--16): looks unlike what it replaces (likeness 0.00): " +
                  pack / (key + "/(0--32)(0--16).bmp"));
    // The outline of an unlike image has its own colour.
    EXPECT_EQ(pPicture->Image().pixel(QPoint(0, 10)) & 0xFFFFFFU, kUnlikeColour);

    // The same point now turns white, so the switch really draws the pack's image.
    page.WithPackButton()->click();
    EXPECT_TRUE(pPicture->WithPack());
    EXPECT_EQ(pPicture->Image().pixel(inside) & 0xFFFFFFU, 0xFFFFFFU);
    // The folder of the page on show is watched, so that changes to its images can be noticed.
    EXPECT_TRUE(page.WatchedFolders().contains(QString::fromStdString(pack / key)));

    // The author saves the right image and adds the missing one.
    pack.AddFile(key + "/(0--32)(0--16).bmp", PlainBmp(64, 32, 0));
    pack.AddFile(key + "/(64--96)(64--96).bmp", PlainBmp(64, 64, 0));
    // Read after the files have changed but before the page is told: the counts are still those of
    // the run, 1 of 2.
    const QString lastRun = page.LastResultLabel()->text();
    EXPECT_TRUE(lastRun.startsWith("Last run: Pack supplies 1 of 2 rectangles"))
        << lastRun.toStdString();
    // Called directly with the changed folder, so that the test does not depend on when a file
    // notification arrives. The result is up to date when the call returns.
    page.OnPackChanged({pack / key});
    EXPECT_EQ(page.Result().total.supplied, 2);
    // The line under the fields follows; the report on disk is still the run's.
    EXPECT_EQ(page.LastResultLabel()->text(),
              "Updated: Pack supplies 2 of 2 rectangles (100%) used by 1 level; 0 partly, 0 "
              "missing, 0 problems (the report is of the last run)");
    EXPECT_EQ(Child<QLabel>(page, "problemsTitle")->text(), "Problems: none");
    // The level's row and the row of its only page must both follow, not just the total.
    EXPECT_EQ(page.Table()->topLevelItem(0)->text(3), "2");
    EXPECT_EQ(page.Table()->topLevelItem(0)->child(0)->text(3), "2");
    // Black again, though "With the pack" is still on: the corrected image was read anew. The
    // tooltip loses its remark about likeness for the same reason.
    EXPECT_EQ(pPicture->Image().pixel(inside) & 0xFFFFFFU, 0U);
    EXPECT_EQ(pPicture->ToolTipAt(inside).toStdString(), key + "\\(0--32)(0--16): supplied");
}

}  // namespace
}  // namespace ostrake::test
