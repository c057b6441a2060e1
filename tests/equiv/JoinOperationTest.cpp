#include "equiv/JoinOperation.h"

#include <gtest/gtest.h>

#include "support/EquivText.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

using GroupList = std::vector<std::vector<std::string>>;

TEST(JoinOperationTest, WritesTheUnitedGroupsInGroupNumberOrder) {
    static const struct {
        const char* name;
        GroupList file1;
        GroupList file2;
        GroupList written;
    } cases[] = {
        {"link in File 2 pulls File 1 groups together",
         {{"a", "b"}, {"c", "d"}},
         {{"e", "f"}, {"d", "a"}},
         {{"c", "d", "a", "b"}, {"e", "f"}}},
        {"new group of File 2 absorbs one of File 1",
         {{"a", "b"}},
         {{"c", "b"}, {"x"}},
         {{"c", "a", "b"}}},
        {"repeats are dropped", {{"a", "b", "a"}}, {{"b", "a"}}, {{"a", "b"}}},
        {"a one-entry group joins the group that shares its entry",
         {{"x"}, {"a", "b"}},
         {{"y", "x"}},
         {{"a", "b"}, {"y", "x"}}},
        {"files with nothing in common",
         {{"a", "b"}, {"c", "d"}},
         {{"e", "f"}},
         {{"a", "b"}, {"c", "d"}, {"e", "f"}}},
        {"no group qualifies", {{"a"}}, {}, {}},
    };
    for (const auto& c : cases) {
        test::CTempDir dir;
        test::WriteBytes(dir / "1.txt", test::EquivInputText(c.file1));
        test::WriteBytes(dir / "2.txt", test::EquivInputText(c.file2));
        test::CRecordingUi ui(dir / "out.txt");
        EXPECT_EQ(RunJoin(dir / "1.txt", dir / "2.txt", ui), OperationStatus::Succeeded) << c.name;
        EXPECT_EQ(ui.m_prompts, std::vector<std::string>{"newequiv.txt"}) << c.name;
        EXPECT_EQ(ui.m_messages, std::vector<std::string>{"File generated"}) << c.name;
        EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Result}) << c.name;
        EXPECT_EQ(test::ReadBytes(dir / "out.txt"), test::EquivFileBytes(c.written)) << c.name;
    }
}

TEST(JoinOperationTest, FileJoinedWithItselfIsCleanedOnceAndThenStable) {
    test::CTempDir dir;
    test::WriteBytes(dir / "in.txt",
                     test::EquivInputText({{"a", "b", "a"}, {"solo"}, {"c", "d"}, {"d", "b"}}));
    test::CRecordingUi ui(dir / "once.txt");
    ASSERT_EQ(RunJoin(dir / "in.txt", dir / "in.txt", ui), OperationStatus::Succeeded);
    const std::string once = test::ReadBytes(dir / "once.txt");
    EXPECT_EQ(once, test::EquivFileBytes({{"c", "d", "a", "b"}}));

    ui.m_outputPath = dir / "twice.txt";
    ASSERT_EQ(RunJoin(dir / "once.txt", dir / "once.txt", ui), OperationStatus::Succeeded);
    EXPECT_EQ(test::ReadBytes(dir / "twice.txt"), once);
}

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
    static const struct {
        const char* name;
        const char* file1;  // null: no such file
        const char* file2;
        const char* message;
    } cases[] = {
        {"File 1 missing, File 2 not examined", nullptr, nullptr, "Cannot open file"},
        {"File 1 not an equivalence file, File 2 not examined", "equiv\n", nullptr,
         "Not an equivalence file"},
        {"File 2 missing", "ORVELT TEXTURE EQUIV\n", nullptr, "Cannot open file"},
        {"File 2 empty", "ORVELT TEXTURE EQUIV\n", "", "Not an equivalence file"},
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
        EXPECT_EQ(ui.m_messages, std::vector<std::string>{c.message}) << c.name;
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
    } cases[] = {
        {"prompt cancelled", "", OperationStatus::Cancelled},
        {"folder of the output missing", "missing/out.txt", OperationStatus::Failed},
    };
    for (const auto& c : cases) {
        test::CTempDir dir;
        test::WriteBytes(dir / "1.txt", test::EquivInputText({{"a", "b"}}));
        test::CRecordingUi ui(*c.output == '\0' ? std::string() : dir / c.output);
        EXPECT_EQ(RunJoin(dir / "1.txt", dir / "1.txt", ui), c.status) << c.name;
        EXPECT_EQ(ui.m_prompts, std::vector<std::string>{"newequiv.txt"}) << c.name;
        EXPECT_EQ(ui.m_messages, std::vector<std::string>{"File generation failed"}) << c.name;
        EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Failure}) << c.name;
        EXPECT_EQ(test::ListFilesRecursive(dir.Path()), std::vector<std::string>{"1.txt"})
            << c.name;
    }
}

}  // namespace
}  // namespace ostrake
