// One press of each action button in the real window, on a small input: the file the
// operation writes and the message the window shows.
#include <filesystem>

#include <QApplication>
#include <QProgressDialog>
#include <QTabWidget>
#include <QtTest/QTest>

#include "PagesTestSupport.h"
#include "pack/MappingFile.h"
#include "pages/ToolSheet.h"
#include "platform/Md5.h"
#include "support/ImageBuilder.h"
#include "support/LevelBuilder.h"
#include "support/PackBuilder.h"
#include "support/TestFiles.h"

namespace ostrake::test {
namespace {

// Presses action buttons in a complete sheet over files in a temporary folder, then compares the
// files on disk and the prompts and messages the fake dialogs recorded. A typical test builds its
// input, sets the fake's answer to the output prompt, calls Press and reads the results. Answers
// must be set before the press that uses them. Folder, fake and sheet live for one test, so typed
// text and recorded prompts add up over several presses within it. The two constants are
// 32-character page folder names.
const std::string kA(32, 'A');
const std::string kB(32, 'B');

using Texts = std::vector<std::string>;

class EndToEndTest : public CWidgetTest {
protected:
    // Shows the page of the tab captioned caption, types the texts into its fields and
    // presses its action button.
    void Press(const QString& caption,
               const std::vector<std::pair<const char*, std::string>>& fields, const char* action) {
        int tab = 0;
        while (tab < m_sheet.Tabs()->count() && m_sheet.Tabs()->tabText(tab) != caption) {
            ++tab;
        }
        // The scan stops at count() when no caption matches, which fails here. A fatal assertion
        // returns from Press only, so the calling test still goes on to its own checks.
        ASSERT_LT(tab, m_sheet.Tabs()->count()) << caption.toStdString();
        m_sheet.Tabs()->setCurrentIndex(tab);
        QWidget& page = *m_sheet.Tabs()->currentWidget();
        // Typing adds to what a field already holds. A second press on the same page therefore
        // passes no fields, as repeating the path would double it.
        for (const auto& [field, text] : fields) {
            QTest::keyClicks(Child<QLineEdit>(page, field), QString::fromStdString(text));
        }
        QPushButton* pAction = Child<QPushButton>(page, action);
        // A click on a disabled button does nothing, so without this check the failure would only
        // show later as a missing message or file.
        ASSERT_TRUE(pAction->isEnabled());
        QTest::mouseClick(pAction, Qt::LeftButton);
        // The tests read the output right after Press, so the operation must be over when the
        // click returns. By then each override cursor that was set must have been restored.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "busy cursor left behind";
    }

    CTempDir m_temp;
    CFakeDialogs m_dialogs;
    // Declared last because it is built from m_dialogs. Members are destroyed in reverse order, so
    // the sheet goes before the fake and the folder.
    CToolSheet m_sheet{m_dialogs};
};

// Ends each line with CR LF, the last one too: {"a", ""} becomes "a\r\n\r\n", and an empty list
// gives an empty text.
std::string CrLf(const Texts& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

TEST_F(EndToEndTest, CaptureWritesPageFoldersAndKeysAndReportsCompletion) {
    CLevelBuilder level;
    level.AddTile(7);
    // The corners 63 and 31 are inclusive, while the file name expected below gives exclusive
    // ends: (0--64)(0--32).
    level.AddObjectTexture(0, 0, 0, 63, 31);
    level.WriteTo(m_temp / "levels/LEVEL1.PHD", false);
    const std::vector<std::uint8_t>& tile = level.m_tiles[0];
    // The page folder is named after the MD5 digest of the tile's bytes, so the expected name is
    // computed from the builder's own data.
    const std::string key = CMappingFile::KeyFromDigest(ComputeMd5(tile.data(), tile.size()));

    Press("Capture",
          {{"levelFile", m_temp / "levels/LEVEL1.PHD"}, {"captureFolder", m_temp.Path()}},
          "capture");

    // The / operator binds tighter than +, so the path is joined first and then appended to the
    // message. The other expected messages rely on this too.
    EXPECT_EQ(m_dialogs.m_messages,
              Texts{"Capture complete: 1 level, 1 page, 1 region bitmap written to " +
                    m_temp / "Capture"});
    // The whole list is compared, so an unexpected extra file under Capture fails as well as a
    // missing one.
    EXPECT_EQ(ListFilesRecursive(m_temp / "Capture"),
              Texts({key + "/(0--64)(0--32).bmp", key + "/Complete.bmp", "LEVEL1keys.txt"}));
    // One line for the single tile: its key, a space, then the level name with _0. It ends in a
    // bare LF, unlike the CR LF files of the other operations.
    EXPECT_EQ(ReadBytes(m_temp / "Capture/LEVEL1keys.txt"), key + " LEVEL1_0\n");
}

TEST_F(EndToEndTest, CaptureOfSeveralLevelsWritesThemInOrderAndOffersTheRootToGenerate) {
    CLevelBuilder levels[2];
    std::string keys;
    for (int i = 0; i < 2; ++i) {
        levels[i].AddTile(static_cast<std::uint8_t>(7 + i));
        levels[i].AddObjectTexture(0, 0, 0, 63, 31);
        levels[i].WriteTo(m_temp / ("my levels/LEVEL" + std::to_string(i + 1) + ".PHD"), false);
    }
    // Both paths go into the one field, each in quotes with a space between them. The quotes are
    // needed because the folder name "my levels" itself contains a space.
    const std::string list =
        "\"" + m_temp / "my levels/LEVEL1.PHD" + "\" \"" + m_temp / "my levels/LEVEL2.PHD" + "\"";

    WriteBytes(m_temp / "work/notes.txt", "");
    Press("Capture", {{"levelFile", list}, {"captureFolder", m_temp / "work"}}, "capture");

    // One result for the run (the core's capture of several levels decides how it reads).
    ASSERT_FALSE(m_dialogs.m_messages.empty());
    // Searching backwards from position 0 can only match at the start, so this is a prefix test
    // and leaves the rest of the wording open.
    for (const std::string& message : m_dialogs.m_messages) {
        EXPECT_EQ(message.rfind("Capture complete", 0), 0u) << message;
    }
    EXPECT_TRUE(FileExists(m_temp / "work/Capture/LEVEL1keys.txt"));
    EXPECT_TRUE(FileExists(m_temp / "work/Capture/LEVEL2keys.txt"));
    // Nothing was typed on this page, so its text comes from the finished capture. It is the root
    // work/Capture, not the folder work that was typed.
    m_sheet.Tabs()->setCurrentIndex(1);
    EXPECT_EQ(
        Child<QLineEdit>(*m_sheet.Tabs()->currentWidget(), "captureFolder")->text().toStdString(),
        m_temp / "work/Capture");
}

TEST_F(EndToEndTest, CaptureIntoACaptureRootAsksWhereItIsMeant) {
    CLevelBuilder level;
    level.AddTile(7);
    level.AddObjectTexture(0, 0, 0, 63, 31);
    level.WriteTo(m_temp / "LEVEL1.PHD", false);
    // With this keys file in it, work/Capture is treated as an existing capture root and the
    // question is asked.
    WriteBytes(m_temp / "work/Capture/OLDkeys.txt", "");
    static const struct {
        const char* name;
        // The fake's reply to the question. 0 captures into the parent work, so the output lands
        // in work/Capture itself; 1 keeps work/Capture as the target and nests a second Capture
        // inside it.
        int answer;
        const char* written;  // the keys file the capture writes, "" for none
    } cases[] = {
        {"cancel", -1, ""},
        {"into the parent", 0, "work/Capture/LEVEL1keys.txt"},
        {"as asked", 1, "work/Capture/Capture/LEVEL1keys.txt"},
    };
    for (const auto& c : cases) {
        m_dialogs.m_askAnswer = c.answer;
        m_dialogs.m_questions.clear();
        m_dialogs.m_messages.clear();
        // The rows share one folder and one sheet, so the keys files of an earlier row must go or
        // they would satisfy a later check. Neither call fails when there is nothing to remove.
        // OLDkeys.txt stays, so the question comes up again.
        std::filesystem::remove(m_temp / "work/Capture/LEVEL1keys.txt");
        std::filesystem::remove_all(m_temp / "work/Capture/Capture");
        m_sheet.Tabs()->setCurrentIndex(0);
        QWidget& page = *m_sheet.Tabs()->currentWidget();
        // setText replaces what the previous row left in the field, where Press would add to it.
        Child<QLineEdit>(page, "levelFile")->setText(QString::fromStdString(m_temp / "LEVEL1.PHD"));
        Child<QLineEdit>(page, "captureFolder")
            ->setText(QString::fromStdString(m_temp / "work/Capture"));
        QTest::mouseClick(Child<QPushButton>(page, "capture"), Qt::LeftButton);

        EXPECT_EQ(
            m_dialogs.m_questions,
            Texts{m_temp / "work/Capture" + " already is a capture root; capture into its parent?"})
            << c.name;
        // Cancelling ends silently, without even a message; the other two answers each give
        // exactly one.
        EXPECT_EQ(m_dialogs.m_messages.size(), *c.written == '\0' ? 0U : 1U) << c.name;
        EXPECT_EQ(FileExists(m_temp / "work/Capture/LEVEL1keys.txt"),
                  std::string(c.written) == "work/Capture/LEVEL1keys.txt")
            << c.name;
        EXPECT_EQ(FileExists(m_temp / "work/Capture/Capture/LEVEL1keys.txt"),
                  std::string(c.written) == "work/Capture/Capture/LEVEL1keys.txt")
            << c.name;
    }
}

TEST_F(EndToEndTest, SaveDialogOpensWhereThisPageLastSaved) {
    CPackBuilder pack(m_temp / "pack");
    pack.AddFile(kA + "/(0--8)(0--8).bmp");
    WriteBytes(m_temp / "logs/keep", "");
    m_dialogs.m_outputAnswer = m_temp / "logs/repeats.log";
    Press("Check", {{"texturesFolder", pack.Path()}}, "check");
    Press("Check", {}, "check");
    // The first prompt opens beside the input, the next where the first saved; another page
    // keeps its own.
    EXPECT_EQ(m_dialogs.m_startFolders, (Texts{m_temp.Path(), m_temp / "logs"}));
    m_dialogs.m_outputAnswer = m_temp / "texture.log";
    // Nothing has been typed on the List page, yet Press requires its button to be enabled, so the
    // folder given to Check must have been carried over to it.
    Press("List", {}, "list");
    EXPECT_EQ(m_dialogs.m_startFolders.back(), m_temp.Path());
    // A refused output is no place to go back to.
    m_dialogs.m_outputAnswer = pack / (kA + "/(0--8)(0--8).bmp");
    // The answer now names a texture of the pack itself. The first press gets it refused; the
    // second is needed to see where the next prompt opens.
    Press("List", {}, "list");
    Press("List", {}, "list");
    EXPECT_EQ(m_dialogs.m_startFolders.back(), m_temp.Path());
}

TEST_F(EndToEndTest, RunWritesTheEquivalenceFileOfIdenticalRegions) {
    CBmpLayout image;
    image.width = 2;
    image.height = 2;
    image.pixels = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
    WriteBytes(m_temp / ("Capture/" + kA + "/(0--2)(0--2).bmp"), BuildBmp(image));
    // Same image under a different page folder, so the two regions are identical and form one
    // group of 2.
    WriteBytes(m_temp / ("Capture/" + kB + "/(0--2)(0--2).bmp"), BuildBmp(image));
    m_dialogs.m_outputAnswer = m_temp / "equiv.txt";

    Press("Generate", {{"captureFolder", m_temp / "Capture"}}, "run");

    EXPECT_EQ(m_dialogs.m_outputDefaults, Texts{"equiv.txt"});
    EXPECT_EQ(m_dialogs.m_startFolders, Texts{m_temp.Path()});
    EXPECT_EQ(m_dialogs.m_messages,
              Texts{"File generated: 1 group of 2 regions in " + m_temp / "equiv.txt"});
    // Entries are written with a backslash and without the extension: the .bmp in folder kA is
    // listed as kA, a backslash and (0--2)(0--2).
    EXPECT_EQ(ReadBytes(m_temp / "equiv.txt"),
              CrLf({"ORVELT TEXTURE EQUIV", "", "BeginEquiv", kA + "\\(0--2)(0--2)",
                    kB + "\\(0--2)(0--2)", "EndEquiv"}));
}

TEST_F(EndToEndTest, JoinWritesTheUnitedGroups) {
    WriteBytes(m_temp / "1.txt",
               CrLf({"ORVELT TEXTURE EQUIV", "BeginEquiv", "a", "b", "EndEquiv"}));
    WriteBytes(m_temp / "2.txt", CrLf({"ORVELT TEXTURE EQUIV", "BeginEquiv", "c", "b", "EndEquiv",
                                       "BeginEquiv", "x", "EndEquiv"}));
    m_dialogs.m_outputAnswer = m_temp / "newequiv.txt";

    Press("Join", {{"file1", m_temp / "1.txt"}, {"file2", m_temp / "2.txt"}}, "join");
    EXPECT_EQ(m_dialogs.m_startFolders, Texts{m_temp.Path()});

    EXPECT_EQ(m_dialogs.m_outputDefaults, Texts{"newequiv.txt"});
    EXPECT_EQ(m_dialogs.m_messages,
              Texts{"File generated: 1 group of 3 entries in " + m_temp / "newequiv.txt"});
    // The shared entry b unites {a, b} and {c, b} into one group of 3, and the order c, a, b is
    // part of the expectation. The group holding only x does not appear in the result.
    EXPECT_EQ(ReadBytes(m_temp / "newequiv.txt"),
              CrLf({"ORVELT TEXTURE EQUIV", "", "BeginEquiv", "c", "a", "b", "EndEquiv"}));
}

TEST_F(EndToEndTest, CheckWritesTheRepeatsLog) {
    CPackBuilder pack(m_temp / "pack");
    pack.AddFile(kA + "/(0--8)(0--8).bmp");
    // Same page and rectangle as the .bmp with another extension, which counts as supplying that
    // rectangle twice.
    pack.AddFile(kA + "/(0--8)(0--8).png");
    m_dialogs.m_outputAnswer = m_temp / "repeats.log";

    Press("Check", {{"texturesFolder", pack.Path()}}, "check");

    EXPECT_EQ(m_dialogs.m_outputDefaults, Texts{"repeats.log"});
    EXPECT_EQ(m_dialogs.m_startFolders, Texts{m_temp.Path()});
    EXPECT_EQ(m_dialogs.m_messages,
              Texts{"Log file written: 1 rectangle is supplied more than once; 1 page checked, "
                    "log in " +
                    m_temp / "repeats.log"});
    EXPECT_EQ(m_dialogs.m_messageKinds, std::vector<MessageKind>{MessageKind::Result});
    // The dialogs receive the written path separately from the message text that mentions it.
    EXPECT_EQ(m_dialogs.m_writtenPaths, Texts{m_temp / "repeats.log"});
    // The repeated rectangle is listed once, without extension, followed by the full path of each
    // file that supplies it.
    EXPECT_EQ(ReadBytes(m_temp / "repeats.log"),
              CrLf({"Repeat analysis for " + pack.Path(), "", kA + "\\(0--8)(0--8)",
                    "    -> " + pack / kA + "/(0--8)(0--8).bmp",
                    "    -> " + pack / kA + "/(0--8)(0--8).png"}));
}

TEST_F(EndToEndTest, ListWritesTheTextureLog) {
    CPackBuilder pack(m_temp / "pack");
    pack.AddFile(kA + "/(0--8)(0--8).bmp");
    m_dialogs.m_outputAnswer = m_temp / "texture.log";

    Press("List", {{"texturesFolder", pack.Path()}}, "list");

    EXPECT_EQ(m_dialogs.m_outputDefaults, Texts{"texture.log"});
    EXPECT_EQ(m_dialogs.m_messages,
              Texts{"List file written: 1 texture of 1 page in " + m_temp / "texture.log"});
    // The region follows the page key directly, and the quoted path is relative to the pack folder
    // named in the heading.
    EXPECT_EQ(ReadBytes(m_temp / "texture.log"),
              CrLf({"Textures defined in " + pack.Path(), "",
                    kA + "(0--8)(0--8) \"" + kA + "/(0--8)(0--8).bmp\"", "", "End"}));
}

TEST_F(EndToEndTest, CancelInTheProgressDialogStopsTheOperationAndKeepsTheEarlierLog) {
    CPackBuilder pack(m_temp / "pack");
    for (const std::string& key : {kA, kB, std::string(32, 'C')}) {
        pack.AddFile(key + "/(0--8)(0--8).bmp");
    }
    WriteBytes(m_temp / "texture.log", "earlier log");
    m_dialogs.m_outputAnswer = m_temp / "texture.log";
    m_sheet.Tabs()->setCurrentIndex(4);
    // Tab 4 must be the page Press later finds by the caption "List", or the delay would be set on
    // another page.
    auto* pPage = qobject_cast<CPropertyPageBase*>(m_sheet.Tabs()->currentWidget());
    ASSERT_NE(pPage, nullptr);
    // With no delay the progress dialog can appear even for three small files, and the test needs
    // it open to press Cancel.
    pPage->SetProgressDelay(std::chrono::milliseconds(0));
    bool pressed = false;
    // Registered before Press, which does not return until the operation is over. The assertions
    // inside only leave the lambda, so pressed is set last to show that it ran to its end.
    WhenModalOpens([&pressed](QWidget* pModal) {
        auto* pProgress = qobject_cast<QProgressDialog*>(pModal);
        ASSERT_NE(pProgress, nullptr);
        QPushButton* pCancel = pProgress->findChild<QPushButton*>();
        ASSERT_NE(pCancel, nullptr);
        QTest::mouseClick(pCancel, Qt::LeftButton);
        pressed = true;
    });

    Press("List", {{"texturesFolder", pack.Path()}}, "list");

    EXPECT_TRUE(pressed);
    EXPECT_EQ(m_dialogs.m_messages, Texts{"Cancelled"});
    EXPECT_EQ(m_dialogs.m_messageKinds, std::vector<MessageKind>{MessageKind::Failure});
    // The prompt's answer was an existing file, so this shows that a cancelled run neither empties
    // nor replaces it.
    EXPECT_EQ(ReadBytes(m_temp / "texture.log"), "earlier log");
}

TEST_F(EndToEndTest, CancelledPromptWritesNothing) {
    CPackBuilder pack(m_temp / "pack");
    pack.AddFile(kA + "/(0--8)(0--8).bmp");

    // m_outputAnswer is left as the fake starts out, which stands for a cancelled prompt.
    Press("List", {{"texturesFolder", pack.Path()}}, "list");

    EXPECT_EQ(m_dialogs.m_outputDefaults, Texts{"texture.log"});
    EXPECT_TRUE(m_dialogs.m_messages.empty());
    // The input texture is still the only file in the temporary folder.
    EXPECT_EQ(ListFilesRecursive(m_temp.Path()), Texts{"pack/" + kA + "/(0--8)(0--8).bmp"});
}

}  // namespace
}  // namespace ostrake::test
