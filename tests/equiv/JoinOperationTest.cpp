/*
 * Runs RunJoin on small equivalence files in a temporary folder and checks its status, its
 * messages and the files left on disk. The tests write the inputs, pass in a recording UI that
 * holds the path to answer the output prompt with, and then inspect what that UI recorded.
 * Together they pin the order of a run: File 1 is read, then File 2, then the prompt appears, and
 * only after that is the output written. A failure or cancellation at an earlier step must leave
 * the later ones undone.
 */
#include "equiv/JoinOperation.h"

#include <gtest/gtest.h>

#include "support/EquivText.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

using GroupList = std::vector<std::vector<std::string>>;

// The rows fix which group survives a merge: the group of the first entry stays, and the other
// group's entries are appended in their stored order. In the first row, d, a of File 2 keeps c, d
// and appends a, b, which gives c, d, a, b. In the second row c is new, so its group takes in a,
// b. A group left with one entry, such as x there, is neither written nor counted.
TEST(JoinOperationTest, WritesTheUnitedGroupsInGroupNumberOrder) {
    static const struct {
        const char* name;
        GroupList file1;
        GroupList file2;
        GroupList written;
        const char* result;  // the result message up to " in <output>"
    } cases[] = {
        {"link in File 2 pulls File 1 groups together",
         {{"a", "b"}, {"c", "d"}},
         {{"e", "f"}, {"d", "a"}},
         {{"c", "d", "a", "b"}, {"e", "f"}},
         "File generated: 2 groups of 6 entries"},
        {"new group of File 2 absorbs one of File 1",
         {{"a", "b"}},
         {{"c", "b"}, {"x"}},
         {{"c", "a", "b"}},
         "File generated: 1 group of 3 entries"},
        {"repeats are dropped",
         {{"a", "b", "a"}},
         {{"b", "a"}},
         {{"a", "b"}},
         "File generated: 1 group of 2 entries"},
        {"a one-entry group joins the group that shares its entry",
         {{"x"}, {"a", "b"}},
         {{"y", "x"}},
         {{"a", "b"}, {"y", "x"}},
         "File generated: 2 groups of 4 entries"},
        {"files with nothing in common",
         {{"a", "b"}, {"c", "d"}},
         {{"e", "f"}},
         {{"a", "b"}, {"c", "d"}, {"e", "f"}},
         "File generated: 3 groups of 6 entries"},
        {"no group qualifies", {{"a"}}, {}, {}, "File generated: 0 groups of 0 entries"},
    };
    for (const auto& c : cases) {
        test::CTempDir dir;
        test::WriteBytes(dir / "1.txt", test::EquivInputText(c.file1));
        test::WriteBytes(dir / "2.txt", test::EquivInputText(c.file2));
        test::CRecordingUi ui(dir / "out.txt");
        EXPECT_EQ(RunJoin(dir / "1.txt", dir / "2.txt", ui), OperationStatus::Succeeded) << c.name;
        EXPECT_EQ(ui.m_prompts, std::vector<std::string>{"newequiv.txt"}) << c.name;
        // The / of CTempDir binds tighter than +, so the path is built first and then appended to
        // the text.
        EXPECT_EQ(ui.m_messages,
                  std::vector<std::string>{std::string(c.result) + " in " + dir / "out.txt"})
            << c.name;
        EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Result}) << c.name;
        EXPECT_EQ(ui.m_written, std::vector<std::string>{dir / "out.txt"}) << c.name;
        // The comparison is on the whole file, so the order of groups and of entries counts, not
        // only who belongs together.
        EXPECT_EQ(test::ReadBytes(dir / "out.txt"), test::EquivFileBytes(c.written)) << c.name;
    }
}

// The group d, b links c, d with a, b; d comes first, so its group stays in front and the result
// is c, d, a, b. The entry solo has no partner and disappears. A second join of that result finds
// nothing left to merge or drop, so it must reproduce the same bytes.
TEST(JoinOperationTest, FileJoinedWithItselfIsCleanedOnceAndThenStable) {
    test::CTempDir dir;
    test::WriteBytes(dir / "in.txt",
                     test::EquivInputText({{"a", "b", "a"}, {"solo"}, {"c", "d"}, {"d", "b"}}));
    test::CRecordingUi ui(dir / "once.txt");
    ASSERT_EQ(RunJoin(dir / "in.txt", dir / "in.txt", ui), OperationStatus::Succeeded);
    const std::string once = test::ReadBytes(dir / "once.txt");
    EXPECT_EQ(once, test::EquivFileBytes({{"c", "d", "a", "b"}}));

    // The same UI gets a new answer for its prompt, so once.txt remains intact as the input of the
    // second run.
    ui.m_outputPath = dir / "twice.txt";
    ASSERT_EQ(RunJoin(dir / "once.txt", dir / "once.txt", ui), OperationStatus::Succeeded);
    EXPECT_EQ(test::ReadBytes(dir / "twice.txt"), once);
}

// Holds only if both inputs are read in full before the output takes its place; the joined groups
// would otherwise lack entries from the file being replaced.
TEST(JoinOperationTest, OutputMayReplaceAnInput) {
    for (const char* output : {"1.txt", "2.txt"}) {
        test::CTempDir dir;
        test::WriteBytes(dir / "1.txt", test::EquivInputText({{"a", "b"}}));
        test::WriteBytes(dir / "2.txt", test::EquivInputText({{"b", "c"}, {"d", "e"}}));
        test::CRecordingUi ui(dir / output);
        EXPECT_EQ(RunJoin(dir / "1.txt", dir / "2.txt", ui), OperationStatus::Succeeded) << output;
        EXPECT_EQ(test::ReadBytes(dir / output),
                  test::EquivFileBytes({{"a", "b", "c"}, {"d", "e"}}))
            << output;
    }
}

TEST(JoinOperationTest, RejectedInputStopsBeforeThePrompt) {
    // A null pointer leaves the file out of the folder, while an empty string creates a file of
    // zero bytes; the two lead to different messages. Where File 2 is null but File 1 is at fault,
    // the single message about 1.txt shows that File 1 is judged first.
    static const struct {
        const char* name;
        const char* file1;  // null: no such file
        const char* file2;
        const char* message;  // followed by the path of the file it names
        std::string named;    // and what follows it
    } cases[] = {
        {"File 1 missing, File 2 not examined", nullptr, nullptr,
         "Cannot open file (File 1): ", "1.txt: " + test::NoSuchFileReason()},
        {"File 1 not an equivalence file, File 2 not examined", "equiv\n", nullptr,
         "Not an equivalence file (File 1): ", "1.txt"},
        {"File 2 missing", "ORVELT TEXTURE EQUIV\n", nullptr,
         "Cannot open file (File 2): ", "2.txt: " + test::NoSuchFileReason()},
        {"File 2 empty", "ORVELT TEXTURE EQUIV\n", "",
         "Not an equivalence file (File 2): ", "2.txt"},
    };
    for (const auto& c : cases) {
        test::CTempDir dir;
        if (c.file1 != nullptr) {
            test::WriteBytes(dir / "1.txt", c.file1);
        }
        if (c.file2 != nullptr) {
            test::WriteBytes(dir / "2.txt", c.file2);
        }
        test::CRecordingUi ui(dir / "out.txt");
        EXPECT_EQ(RunJoin(dir / "1.txt", dir / "2.txt", ui), OperationStatus::Failed) << c.name;
        // The field named already carries the reason after the file name, so joining it to the
        // folder yields the path and the reason in one string.
        EXPECT_EQ(ui.m_messages, std::vector<std::string>{c.message + dir / c.named}) << c.name;
        EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Failure}) << c.name;
        EXPECT_TRUE(ui.m_prompts.empty()) << c.name;
        EXPECT_FALSE(test::FileExists(dir / "out.txt")) << c.name;
    }
}

TEST(JoinOperationTest, CancelledOrUnwritableOutputFails) {
    static const struct {
        const char* name;
        const char* output;  // relative to the test folder; "" cancels
        OperationStatus status;
        const char* message;  // followed by the output path when there is one
        std::string reason;   // followed by ": " and this when not empty
    } cases[] = {
        {"prompt cancelled", "", OperationStatus::Cancelled,
         "File generation failed: no output file chosen", ""},
        {"folder of the output missing", "missing/out.txt", OperationStatus::Failed,
         "File generation failed: could not write ", test::NoSuchFolderReason()},
    };
    for (const auto& c : cases) {
        test::CTempDir dir;
        test::WriteBytes(dir / "1.txt", test::EquivInputText({{"a", "b"}}));
        // An empty path stands for a cancelled prompt, so it must not be joined to the folder,
        // which would turn it into a real path.
        test::CRecordingUi ui(*c.output == '\0' ? std::string() : dir / c.output);
        EXPECT_EQ(RunJoin(dir / "1.txt", dir / "1.txt", ui), c.status) << c.name;
        EXPECT_EQ(ui.m_prompts, std::vector<std::string>{"newequiv.txt"}) << c.name;
        const std::string reason = c.reason.empty() ? "" : ": " + c.reason;
        // When the prompt is cancelled both the path and the reason are empty, and the message
        // stands alone.
        EXPECT_EQ(ui.m_messages, std::vector<std::string>{c.message + ui.m_outputPath + reason})
            << c.name;
        EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Failure}) << c.name;
        // The input must be the only file left: no partial output and no temporary file may
        // remain.
        EXPECT_EQ(test::ListFilesRecursive(dir.Path()), std::vector<std::string>{"1.txt"})
            << c.name;
    }
}

// File 1 is valid here, so the failure has to come from File 2, and the folder's own path must
// appear in the message. The reason is the POSIX text for opening a directory as a file.
TEST(JoinOperationTest, AFolderGivenAsAnInputIsNamedInTheFailure) {
    test::CTempDir dir;
    test::WriteBytes(dir / "1.txt", test::EquivInputText({{"a", "b"}}));
    test::CRecordingUi ui(dir / "out.txt");
    EXPECT_EQ(RunJoin(dir / "1.txt", dir.Path(), ui), OperationStatus::Failed);
    EXPECT_EQ(ui.m_messages, std::vector<std::string>{"Cannot open file (File 2): " + dir.Path() +
                                                      ": Is a directory"});
    EXPECT_FALSE(test::FileExists(dir / "out.txt"));
}

TEST(JoinOperationTest, CancelAtAnyProgressReportLeavesTheEarlierOutputAsItWas) {
    // Reports before File 1, after it and after File 2: each is a point to stop at.
    for (std::size_t n = 1; n <= 3; ++n) {
        test::CTempDir dir;
        test::WriteBytes(dir / "1.txt", test::EquivInputText({{"a", "b"}}));
        test::WriteBytes(dir / "2.txt", test::EquivInputText({{"b", "c"}}));
        const std::string earlier = test::ReadBytes(dir / "1.txt");
        // The output path is File 1 itself, so a write begun too early would show up as changed
        // input bytes.
        test::CRecordingUi ui(dir / "1.txt");
        ui.m_cancelAfter = n;
        EXPECT_EQ(RunJoin(dir / "1.txt", dir / "2.txt", ui), OperationStatus::Cancelled) << n;
        EXPECT_EQ(ui.m_messages, std::vector<std::string>{"Cancelled"}) << n;
        EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Failure}) << n;
        // All three reports come before the prompt, so a run stopped at one of them never asks for
        // an output file.
        EXPECT_TRUE(ui.m_prompts.empty()) << n;
        EXPECT_EQ(test::ReadBytes(dir / "1.txt"), earlier) << n;
        EXPECT_EQ(test::ListFilesRecursive(dir.Path()),
                  (std::vector<std::string>{"1.txt", "2.txt"}))
            << n;
    }
}

}  // namespace
}  // namespace ostrake
