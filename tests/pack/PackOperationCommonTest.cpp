// The prompt, failure and progress paths that Check and List share.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "pack/CheckOperation.h"
#include "pack/ListOperation.h"
#include "platform/FileSystem.h"
#ifndef _WIN32
#include "support/ChildProcess.h"
#endif
#include "support/ForwardingFileSystem.h"
#include "support/PackBuilder.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

using test::CPackBuilder;

// Keeps the text of each progress report so that a test can compare the whole sequence, order
// included. The inherited constructors let it be built like the base, with the answer for the
// output prompt. The override does not call the base version, so whatever the base does on a
// report does not happen here.
class CProgressUi : public test::CRecordingUi {
public:
    using CRecordingUi::CRecordingUi;
    // Joins the three arguments into one string, so that what "Checking", done 0 and total 2 are
    // stored as "Checking 0/2".
    void ReportProgress(const std::string& what, std::size_t done, std::size_t total) override {
        m_progress.push_back(what + " " + std::to_string(done) + "/" + std::to_string(total));
    }
    std::vector<std::string> m_progress;
};

// Each test loops over these rows, which holds both operations to the same expectations. A
// difference in wording belongs in the table, not in a branch in a test. The row's name is
// streamed into the assertions because a failure would otherwise not tell which operation it came
// from.
static const struct {
    const char* name;
    // Both operations take the pack folder and the user interaction, so one pointer type serves
    // for either.
    OperationStatus (*run)(const std::string&, CUserInteraction&);
    // Compared with the recorded prompts: the operation has to offer this name when it asks for
    // the output file.
    const char* defaultName;
    const char* heading;  // the log's first lines, before the pack folder text is inserted
    const char* progress;
} kOperations[] = {
    {"Check", RunCheck, "repeats.log", "Repeat analysis for %\r\n", "Checking"},
    {"List", RunList, "texture.log", "Textures defined in %\r\n\r\n", "Listing"},
};

TEST(PackOperationTest, CancelledPromptWritesAndShowsNothing) {
    for (const auto& op : kOperations) {
        test::CTempDir dir;
        CPackBuilder pack(dir / "pack");
        // The mapping file makes the folder count as a pack. Without it the run would fail before
        // the prompt, and the cancellation would not be reached.
        pack.AddMapping("map.txt", {"ROOT:"});
        test::CRecordingUi ui("");
        // Cancelling at the prompt is silent, whereas cancelling during the work shows the message
        // "Cancelled". Both return the same status.
        EXPECT_EQ(op.run(pack.Path(), ui), OperationStatus::Cancelled) << op.name;
        EXPECT_EQ(ui.m_prompts, std::vector<std::string>{op.defaultName}) << op.name;
        EXPECT_TRUE(ui.m_messages.empty()) << op.name;
        // Listing the whole test folder catches a stray file under any name, not just under the
        // default log name.
        EXPECT_EQ(test::ListFilesRecursive(dir.Path()), std::vector<std::string>{"pack/map.txt"})
            << op.name;
    }
}

TEST(PackOperationTest, UnopenableOutputFailsBeforeThePackIsRead) {
    for (const auto& op : kOperations) {
        test::CTempDir dir;
        CPackBuilder pack(dir / "pack");
        pack.AddMapping("map.txt", {"ROOT:"});  // would fail differently if it were read
        test::CRecordingUi ui(dir.Path());      // a folder cannot be opened for output
        EXPECT_EQ(op.run(pack.Path(), ui), OperationStatus::Failed) << op.name;
        // Comparing the whole vector also proves that this is the sole message, so no complaint
        // about the mapping file came before or after it.
        EXPECT_EQ(ui.m_messages, std::vector<std::string>{"Could not open file for output: " +
                                                          dir.Path() + ": Is a directory"})
            << op.name;
        EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Failure}) << op.name;
    }
}

TEST(PackOperationTest, LogThatCannotBeWrittenCompletelyIsAFailureAndKeepsTheEarlierLog) {
    for (const auto& op : kOperations) {
        test::CTempDir dir;
        CPackBuilder pack(dir / "pack");
        pack.AddFile(std::string(32, 'A') + "/(0--8)(0--8).bmp");
        test::WriteBytes(dir / "out.log", "an earlier log\r\n");
        test::CRecordingUi ui(dir / "out.log");
        // Declared outside the inner block so that it outlives the scoped object that refers to
        // it.
        test::CFullDiskFileSystem full;
        {
            // The block ends the substitution before the log is read back below, so that check
            // does not go through the full disk.
            CScopedFileSystem scoped(full);
            EXPECT_EQ(op.run(pack.Path(), ui), OperationStatus::Failed) << op.name;
        }
        EXPECT_EQ(ui.m_messages,
                  std::vector<std::string>{"Could not write file for output: " + dir / "out.log" +
                                           ": No space left on device"})
            << op.name;
        EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Failure}) << op.name;
        // An operation that emptied the target on opening it, or wrote straight into it, would
        // fail here. The old content has to survive until the new log is complete.
        EXPECT_EQ(test::ReadBytes(dir / "out.log"), "an earlier log\r\n") << op.name;
    }
}

TEST(PackOperationTest, InvalidMappingShowsTheReasonAndKeepsTheEarlierLog) {
    for (const auto& op : kOperations) {
        test::CTempDir dir;
        CPackBuilder pack(dir / "pack");
        pack.AddFile(std::string(32, 'A') + "/(0--8)(0--8).bmp");
        // The BASE: value consists of blanks only, which counts as empty. The ROOT: line before it
        // is accepted, so the reported reason is the one for BASE:. The returned path is kept
        // because the message quotes it.
        const std::string mapPath = pack.AddMapping("map.txt", {"ROOT: r\\", "BASE:  "});
        test::WriteBytes(dir / "out.log", "an earlier log\r\n");
        test::CRecordingUi ui(dir / "out.log");
        EXPECT_EQ(op.run(pack.Path(), ui), OperationStatus::Failed) << op.name;
        EXPECT_EQ(test::ReadBytes(dir / "out.log"), "an earlier log\r\n") << op.name;
        EXPECT_EQ(ui.m_messages, std::vector<std::string>{"Invalid mapping file " + mapPath +
                                                          ": empty BASE: value"})
            << op.name;
        EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Failure}) << op.name;
        // The full listing shows that no partly written file stays behind, either beside the log
        // or in the pack. The extra parentheses are needed because the preprocessor would
        // otherwise split the macro argument at the commas inside the braces.
        EXPECT_EQ(
            test::ListFilesRecursive(dir.Path()),
            (std::vector<std::string>{
                "out.log", "pack/" + std::string(32, 'A') + "/(0--8)(0--8).bmp", "pack/map.txt"}))
            << op.name;
    }
}

TEST(PackOperationTest, MissingOrUnreadablePackFolderFailsBeforeThePromptAndWritesNothing) {
    for (const auto& op : kOperations) {
        test::CTempDir dir;
        CPackBuilder pack(dir / "pack");
        pack.AddFile(std::string(32, 'A') + "/(0--8)(0--8).bmp");
        {
            // An output answer is supplied although it must not be used: the empty prompt list
            // below then proves that the folder was rejected before the question was asked.
            test::CRecordingUi ui(dir / "out.log");
            EXPECT_EQ(op.run(dir / "missing", ui), OperationStatus::Failed) << op.name;
            EXPECT_EQ(ui.m_messages,
                      std::vector<std::string>{"Texture pack folder not found: " + dir / "missing"})
                << op.name;
            EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Failure}) << op.name;
            EXPECT_TRUE(ui.m_prompts.empty()) << op.name;
        }
        const std::string unreadable =
            "Texture pack folder cannot be read: " + pack.Path() + ": Permission denied";
        {
            // The listing error comes from a substituted file system, so this part needs no real
            // permissions and runs on every platform. The scoped object is declared after it and
            // is therefore destroyed first.
            test::CUnlistableFolder unlistable(pack.Path());
            CScopedFileSystem scoped(unlistable);
            test::CRecordingUi ui(dir / "out.log");
            EXPECT_EQ(op.run(pack.Path(), ui), OperationStatus::Failed) << op.name;
            EXPECT_EQ(ui.m_messages, std::vector<std::string>{unreadable}) << op.name;
            EXPECT_TRUE(ui.m_prompts.empty()) << op.name;
        }
        // One check covers both runs, since both were given the same output path.
        EXPECT_FALSE(test::FileExists(dir / "out.log")) << op.name;
    }
}

TEST(PackOperationTest, PackFolderWithoutReadPermissionFailsBeforeThePromptAndWritesNothing) {
#ifndef _WIN32
    // Root can list a folder whatever its permission bits say, so the run would not fail as
    // expected under that account. The lambda needs no capture because kOperations has static
    // storage.
    test::RunWithoutRoot([] {
        for (const auto& op : kOperations) {
            test::CTempDir dir;
            CPackBuilder pack(dir / "pack");
            pack.AddFile(std::string(32, 'A') + "/(0--8)(0--8).bmp");
            // Execute permission alone still lets a known name inside the folder be reached, but
            // the folder can no longer be listed. That separates an unreadable pack from a missing
            // one.
            std::filesystem::permissions(pack.Path(), std::filesystem::perms::owner_exec);
            test::CRecordingUi ui(dir / "out.log");
            EXPECT_EQ(op.run(pack.Path(), ui), OperationStatus::Failed) << op.name;
            EXPECT_EQ(ui.m_messages,
                      std::vector<std::string>{"Texture pack folder cannot be read: " +
                                               pack.Path() + ": Permission denied"})
                << op.name;
            EXPECT_TRUE(ui.m_prompts.empty()) << op.name;
            EXPECT_FALSE(test::FileExists(dir / "out.log")) << op.name;
        }
    });
#else
    GTEST_SKIP() << "takes read permission away; Windows has no POSIX permissions";
#endif
}

TEST(PackOperationTest, FolderThatIsNoPackFailsBeforeThePrompt) {
    enum class Holds { Nothing, OtherText, Mapping, Equivalence, PageFolder };
    // Each row adds at most one thing to the same base folder, so the outcome depends on that
    // thing alone.
    static const struct {
        const char* name;
        Holds holds;  // besides a folder that is no page folder
        bool pack;
    } cases[] = {
        {"nothing", Holds::Nothing, false},
        {"text that is no pack file", Holds::OtherText, false},
        {"a mapping file", Holds::Mapping, true},
        {"an equivalence file", Holds::Equivalence, true},
        {"a page folder", Holds::PageFolder, true},
    };
    for (const auto& op : kOperations) {
        for (const auto& c : cases) {
            test::CTempDir dir;
            CPackBuilder pack(dir / "folder");
            // Present in every case: a subfolder with a file in it must not be enough to make the
            // folder a pack.
            pack.AddFile("Capture/readme.txt", "hello");
            switch (c.holds) {
                case Holds::Nothing:
                    break;
                case Holds::OtherText:
                    pack.AddFile("notes.txt", "ORVELT TEXTURES\r\n");
                    break;
                case Holds::Mapping:
                    // No entries are passed: the file counts as a mapping even when it maps
                    // nothing. The equivalence case below works the same way.
                    pack.AddMapping("pack.map", {});
                    break;
                case Holds::Equivalence:
                    pack.AddEquiv("equiv.txt", {});
                    break;
                case Holds::PageFolder:
                    pack.AddFile(std::string(32, 'A') + "/(0--8)(0--8).bmp");
                    break;
            }
            test::CRecordingUi ui(dir / "out.log");
            const OperationStatus status = op.run(pack.Path(), ui);
            if (c.pack) {
                EXPECT_EQ(status, OperationStatus::Succeeded) << op.name << ", " << c.name;
                // For a real pack the status is enough here. The checks below describe a refusal:
                // one message, no prompt and no log.
                continue;
            }
            EXPECT_EQ(status, OperationStatus::Failed) << op.name << ", " << c.name;
            EXPECT_EQ(ui.m_messages,
                      std::vector<std::string>{"Not a texture pack: " + pack.Path() +
                                               " holds no page folder, mapping or equivalence "
                                               "file"})
                << op.name << ", " << c.name;
            EXPECT_TRUE(ui.m_prompts.empty()) << op.name << ", " << c.name;
            EXPECT_FALSE(test::FileExists(dir / "out.log")) << op.name << ", " << c.name;
        }
    }
}

TEST(PackOperationTest, CancelAtAnyProgressReportLeavesTheEarlierLogAsItWas) {
    for (const auto& op : kOperations) {
        // There are three page folders, and a report comes before each page is done, as 0/3, 1/3
        // and 2/3. The values 1 to 3 therefore cancel at the first, the middle and the last
        // report.
        for (std::size_t n = 1; n <= 3; ++n) {
            test::CTempDir dir;
            CPackBuilder pack(dir / "pack");
            // Two textures per page give six files but still three reports, because progress
            // counts pages.
            for (const char digit : {'A', 'B', 'C'}) {
                pack.AddFile(std::string(32, digit) + "/(0--8)(0--8).bmp");
                pack.AddFile(std::string(32, digit) + "/(0--8)(0--8).png");
            }
            test::WriteBytes(dir / "out.log", "an earlier log\r\n");
            test::CRecordingUi ui(dir / "out.log");
            ui.m_cancelAfter = n;
            const std::string what = std::string(op.name) + " " + std::to_string(n);
            EXPECT_EQ(op.run(pack.Path(), ui), OperationStatus::Cancelled) << what;
            // The message is shown with the Failure kind even though the returned status is
            // Cancelled, not Failed.
            EXPECT_EQ(ui.m_messages, std::vector<std::string>{"Cancelled"}) << what;
            EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Failure}) << what;
            // No further report may arrive once the cancellation has been signalled, so the count
            // stops exactly at n.
            EXPECT_EQ(ui.m_reports, n) << what;
            EXPECT_EQ(test::ReadBytes(dir / "out.log"), "an earlier log\r\n") << what;
            // Three pages with two textures each make six files, and the earlier log is the
            // seventh.
            EXPECT_EQ(test::ListFilesRecursive(dir.Path()).size(), 7u) << what;  // no other file
        }
    }
}

TEST(PackOperationTest, OutputThatIsAFileOfThePackIsRefusedAndKeptAsItWas) {
    // The two flags differ in one row: the image a link leads to is refused by List but may be
    // overwritten by Check. The last row shows that lying inside the pack folder is no reason for
    // refusal by itself.
    const struct {
        const char* name;
        std::string output;  // below the test folder, spelt as a user might
        bool check;          // refused by Check
        bool list;           // refused by List
    } cases[] = {
        {"mapping file", "pack/mapping.txt", true, true},
        {"mapping file spelt another way", "pack/./mapping.txt", true, true},
        {"mapping file through a link to it", "mapping-link.txt", true, true},
        {"equivalence file", "pack//equiv.txt", true, true},
        {"texture file", "pack/" + std::string(32, 'A') + "/(0--8)(0--8).bmp", true, true},
        {"link file", "pack/" + std::string(32, 'B') + "/(0--8)(0--8).bmp", true, true},
        {"image a link leads to", "pack/img/x.bmp", false, true},
        {"an earlier log in the pack folder", "pack/old.log", false, false},
    };
    // Remembered instead of skipping at once, because GTEST_SKIP returns from the test and the
    // remaining cases would not run.
    bool linkLeftOut = false;
    for (const auto& c : cases) {
        for (const auto& op : kOperations) {
            const bool refused = std::string(op.name) == "Check" ? c.check : c.list;
            const std::string what = std::string(op.name) + ": " + c.name;
            test::CTempDir dir;
            CPackBuilder pack(dir / "pack");
            pack.AddMapping("mapping.txt", {"ROOT: .\\", std::string(32, 'C') + " pageC"});
            pack.AddEquiv("equiv.txt", {{std::string(32, 'A') + "\\(0--8)(0--8)",
                                         std::string(32, 'C') + "\\(0--8)(0--8)"}});
            pack.AddFile(std::string(32, 'A') + "/(0--8)(0--8).bmp");
            // This link belongs to the pack and names its target with a backslash, relative to the
            // pack folder. It leads to the img/x.bmp added next, and it is not the symbolic link
            // made further down.
            pack.AddLink(std::string(32, 'B') + "/(0--8)(0--8).bmp", "img\\x.bmp");
            pack.AddFile("img/x.bmp");
            pack.AddFile("old.log", "an earlier log\r\n");
            const bool link = c.output == "mapping-link.txt";
            // The symbolic link is attempted in every case, so the folder contents stay the same
            // throughout. A failure matters only where the link itself is the output. Its target
            // is relative to the test folder, where the link lies.
            if (!test::MakeLink("pack/mapping.txt", dir / "mapping-link.txt") && link) {
                linkLeftOut = true;
                continue;
            }
            const std::string output = dir / c.output;
            // For the symbolic link this reads the mapping file behind it, so the later comparison
            // shows that the target was left alone too.
            const std::string before = test::ReadBytes(output);
            test::CRecordingUi ui(output);
            const OperationStatus status = op.run(pack.Path(), ui);
            // ASSERT rather than EXPECT, because the checks below index the first message and must
            // not run on an empty vector.
            ASSERT_EQ(ui.m_messages.size(), 1u) << what;
            if (refused) {
                EXPECT_EQ(status, OperationStatus::Failed) << what;
                // A symbolic link is never written through: such an output is refused when the
                // log is opened.
                EXPECT_EQ(
                    ui.m_messages[0],
                    link ? "Could not open file for output: " + output + ": " + kSymbolicLinkReason
                         : "Output file is one of the texture pack's files: " + output +
                               "; choose another output file")
                    << what;
                EXPECT_EQ(test::ReadBytes(output), before) << what;
            } else {
                EXPECT_EQ(status, OperationStatus::Succeeded) << what << ": " << ui.m_messages[0];
                // Both accepted outputs already had content, so a change proves that the log
                // really replaced it.
                EXPECT_NE(test::ReadBytes(output), before) << what;
            }
        }
    }
    if (linkLeftOut) {
        GTEST_SKIP() << "symbolic links cannot be made here: the output through a link was left "
                        "out";
    }
}

TEST(PackOperationTest, ProgressIsReportedOncePerPage) {
    for (const auto& op : kOperations) {
        test::CTempDir dir;
        CPackBuilder pack(dir / "pack");
        // The page folders are empty, which shows that a page is counted whether or not it holds a
        // texture.
        pack.AddFolder(std::string(32, 'A'));
        pack.AddFolder(std::string(32, 'B'));
        CProgressUi ui(dir / "out.log");
        EXPECT_EQ(op.run(pack.Path(), ui), OperationStatus::Succeeded) << op.name;
        const std::string what = op.progress;
        // The first number is the count of pages finished so far, so it starts at 0 and no closing
        // 2/2 is sent.
        EXPECT_EQ(ui.m_progress, (std::vector<std::string>{what + " 0/2", what + " 1/2"}))
            << op.name;
    }
}

}  // namespace
}  // namespace ostrake
