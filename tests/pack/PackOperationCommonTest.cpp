// The prompt, failure and progress paths that Check and List share.
#include <gtest/gtest.h>

#include "pack/CheckOperation.h"
#include "pack/ListOperation.h"
#include "support/PackBuilder.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

using test::CPackBuilder;

class CProgressUi : public test::CRecordingUi {
public:
    using CRecordingUi::CRecordingUi;
    void ReportProgress(const std::string& what, std::size_t done, std::size_t total) override {
        m_progress.push_back(what + " " + std::to_string(done) + "/" + std::to_string(total));
    }
    std::vector<std::string> m_progress;
};

static const struct {
    const char* name;
    OperationStatus (*run)(const std::string&, CUserInteraction&);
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
        pack.AddMapping("map.txt", {"ROOT:"});
        test::CRecordingUi ui("");
        EXPECT_EQ(op.run(pack.Path(), ui), OperationStatus::Cancelled) << op.name;
        EXPECT_EQ(ui.m_prompts, std::vector<std::string>{op.defaultName}) << op.name;
        EXPECT_TRUE(ui.m_messages.empty()) << op.name;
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
        EXPECT_EQ(ui.m_messages, std::vector<std::string>{"Could not open file for output"})
            << op.name;
        EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Failure}) << op.name;
    }
}

TEST(PackOperationTest, LogThatCannotBeWrittenCompletelyIsAFailure) {
    if (!test::FileExists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full on this system";
    }
    for (const auto& op : kOperations) {
        test::CTempDir dir;
        CPackBuilder pack(dir / "pack");
        pack.AddFile(std::string(32, 'A') + "/(0--8)(0--8).bmp");
        test::CRecordingUi ui("/dev/full");  // opens, but every write finds the disk full
        EXPECT_EQ(op.run(pack.Path(), ui), OperationStatus::Failed) << op.name;
        EXPECT_EQ(ui.m_messages, std::vector<std::string>{"Could not write file for output"})
            << op.name;
        EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Failure}) << op.name;
    }
}

TEST(PackOperationTest, InvalidMappingKeepsThePartialLogAndShowsTheReason) {
    for (const auto& op : kOperations) {
        test::CTempDir dir;
        CPackBuilder pack(dir / "pack");
        pack.AddFile(std::string(32, 'A') + "/(0--8)(0--8).bmp");
        const std::string mapPath = pack.AddMapping("map.txt", {"ROOT: r\\", "BASE:  "});
        test::CRecordingUi ui(dir / "out.log");
        EXPECT_EQ(op.run(pack.Path(), ui), OperationStatus::Failed) << op.name;
        EXPECT_EQ(test::ReadBytes(dir / "out.log"), test::ReplaceAll(op.heading, "%", pack.Path()))
            << op.name;
        EXPECT_EQ(ui.m_messages, std::vector<std::string>{"Invalid mapping file " + mapPath +
                                                          ": empty BASE: value"})
            << op.name;
        EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Failure}) << op.name;
    }
}

TEST(PackOperationTest, ProgressIsReportedOncePerPage) {
    for (const auto& op : kOperations) {
        test::CTempDir dir;
        CPackBuilder pack(dir / "pack");
        pack.AddFolder(std::string(32, 'A'));
        pack.AddFolder(std::string(32, 'B'));
        CProgressUi ui(dir / "out.log");
        EXPECT_EQ(op.run(pack.Path(), ui), OperationStatus::Succeeded) << op.name;
        const std::string what = op.progress;
        EXPECT_EQ(ui.m_progress, (std::vector<std::string>{what + " 0/2", what + " 1/2"}))
            << op.name;
    }
}

}  // namespace
}  // namespace ostrake
