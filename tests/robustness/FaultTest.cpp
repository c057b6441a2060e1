// Operations on a disk that fails on purpose: a capture folder that cannot be made, a page
// folder that cannot be written, a write that stops part way, renames and deletions that fail.
// Each operation must end with its failure message and lose no file that was there before.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>

#include "CaptureChecks.h"
#include "coverage/CoverageOperation.h"
#include "coverage/CoverageReport.h"
#include "equiv/GenerateOperation.h"
#include "equiv/JoinOperation.h"
#include "level/CaptureOperation.h"
#include "pack/CheckOperation.h"
#include "pack/ListOperation.h"
#include "platform/FileSystem.h"
#include "platform/FolderLock.h"
#include "support/ChildProcess.h"
#include "support/ForwardingFileSystem.h"
#include "support/LevelBuilder.h"
#include "support/PackBuilder.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

using test::CLevelBuilder;
using test::CRecordingUi;
using test::CSnapshot;
using test::CTempDir;

// Passes every call to the real file system except the ones it is told to fail.
class CFaultyFileSystem : public test::CForwardingFileSystem {
public:
    // The N-th Write call (counted from 1 over all files; 0: none) writes half of its bytes and
    // fails, as a disk that fills up does; the file then fails to close as well.
    std::size_t m_failWrite = 0;
    // A CreateFolder of this path fails.
    std::string m_failCreateFolder;
    // A folder without write permission: no file in it can be created, renamed or deleted
    // (files already there can still be opened for writing).
    std::string m_readOnlyFolder;
    bool m_failRenames = false;
    bool m_failDeletes = false;

    // Write calls so far.
    std::size_t m_writes = 0;

    // The reasons of the failures, as the system words them.
    static constexpr char kDenied[] = "Permission denied";
    static constexpr char kFull[] = "No space left on device";
    static constexpr char kBusy[] = "Device or resource busy";

    COpened<CWriteFile> OpenWrite(const std::string& path, WriteMode mode) override {
        if (InReadOnlyFolder(path) && !test::FileExists(path)) {
            return CFileResult{FileFailure::Denied, kDenied};
        }
        COpened<CWriteFile> opened = Real().OpenWrite(path, mode);
        if (!opened) {
            return opened;
        }
        return std::make_unique<CFaultyWriteFile>(std::move(opened.file), *this);
    }
    CFileResult CreateFolder(const std::string& path) override {
        if (path == m_failCreateFolder || InReadOnlyFolder(path)) {
            return {FileFailure::Denied, kDenied};
        }
        return Real().CreateFolder(path);
    }
    CFileResult DeleteFile(const std::string& path) override {
        // A file that is not there is missing, whatever else is wrong with the disk.
        if (test::FileExists(path) && (m_failDeletes || InReadOnlyFolder(path))) {
            return {m_failDeletes ? FileFailure::Other : FileFailure::Denied,
                    m_failDeletes ? kBusy : kDenied};
        }
        return Real().DeleteFile(path);
    }
    CFileResult RenameFile(const std::string& from, const std::string& to) override {
        if (m_failRenames || InReadOnlyFolder(from) || InReadOnlyFolder(to)) {
            return {m_failRenames ? FileFailure::Other : FileFailure::Denied,
                    m_failRenames ? kBusy : kDenied};
        }
        return Real().RenameFile(from, to);
    }
    CFileResult RenameFolder(const std::string& from, const std::string& to) override {
        if (m_failRenames || InReadOnlyFolder(from) || InReadOnlyFolder(to)) {
            return {m_failRenames ? FileFailure::Other : FileFailure::Denied,
                    m_failRenames ? kBusy : kDenied};
        }
        return Real().RenameFolder(from, to);
    }

private:
    class CFaultyWriteFile : public CWriteFile {
    public:
        CFaultyWriteFile(std::unique_ptr<CWriteFile> file, CFaultyFileSystem& owner)
            : m_file(std::move(file)), m_owner(owner) {}
        bool Write(const void* data, std::size_t size) override {
            if (++m_owner.m_writes == m_owner.m_failWrite) {
                m_file->Write(data, size / 2);
                m_failed = true;
            }
            return !m_failed && m_file->Write(data, size);
        }
        CFileResult Close() override {
            CFileResult closed = m_file->Close();
            if (m_failed) {
                return {FileFailure::Other, kFull};
            }
            return closed;
        }

    private:
        std::unique_ptr<CWriteFile> m_file;
        CFaultyFileSystem& m_owner;
        bool m_failed = false;
    };

    bool InReadOnlyFolder(const std::string& path) const {
        return !m_readOnlyFolder.empty() && test::FolderOf(path) == m_readOnlyFolder;
    }
};

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Two levels that share a page. The second one's textures on it overlap both of the first
// one's, so its capture merges them into one bitmap and deletes the two it replaces; it also
// brings a page of its own.
struct CTwoLevels {
    CTwoLevels() {
        first.AddTile(7);
        first.AddTile(9);
        first.m_tiles[0][300] = 1;
        first.AddObjectTexture(0, 0, 0, 31, 31);
        first.AddObjectTexture(0, 64, 0, 95, 31);
        first.AddSpriteTexture(1, 0, 0, 15, 15);
        second.m_tiles.push_back(first.m_tiles[0]);
        second.AddTile(11);
        second.AddObjectTexture(0, 16, 16, 79, 47);
        second.AddObjectTexture(1, 8, 8, 39, 39);
        second.AddObjectTexture(1, 32, 32, 63, 63);
    }
    CLevelBuilder first;
    CLevelBuilder second;
};

// A folder with both levels and a first capture made without faults.
struct CCapturedFolder {
    explicit CCapturedFolder(bool firstCaptured = true) {
        levels.first.WriteTo(dir / "levels/FIRST.PHD", false);
        levels.second.WriteTo(dir / "levels/SECOND.PHD", false);
        test::WriteBytes(dir / "out/notes.txt", "the user's own file\n");
        if (firstCaptured) {
            CRecordingUi ui;
            EXPECT_EQ(RunCapture(dir / "levels/FIRST.PHD", dir / "out", ui),
                      OperationStatus::Succeeded);
        }
        before = test::Snapshot(dir.Path());
    }
    // The second capture with the file system given in place; the ui records its messages.
    OperationStatus CaptureSecond(CFileSystem& fileSystem, CRecordingUi& ui) {
        CScopedFileSystem scoped(fileSystem);
        return RunCapture(dir / "levels/SECOND.PHD", dir / "out", ui);
    }
    std::string Root() const { return dir / "out/Capture"; }
    std::string SharedPage() const { return Root() + "/" + test::TileKey(levels.first, 0); }

    CTempDir dir;
    CTwoLevels levels;
    CSnapshot before;
};

// Every bitmap below folder, a region's or a page's Complete.bmp, is whole: none is left cut
// short under its name.
void ExpectWholeBitmaps(const std::string& folder, const std::string& what) {
    for (const auto& file : test::Snapshot(folder)) {
        const bool page = test::NameOf(file.first) == "Complete.bmp";
        CBox box(0, 256, 0, 256);
        if (page || test::RegionOf(file.first, box)) {
            EXPECT_TRUE(test::IsBitmapOf(folder + "/" + file.first, box)) << what << file.first;
        }
    }
}

void ExpectCaptureIncomplete(OperationStatus status, const CRecordingUi& ui,
                             const std::string& what) {
    EXPECT_EQ(status, OperationStatus::Failed) << what;
    ASSERT_EQ(ui.m_messages.size(), 1u) << what;
    EXPECT_TRUE(StartsWith(ui.m_messages[0], "Capture incomplete: "))
        << what << ": " << ui.m_messages[0];
    EXPECT_EQ(ui.m_kinds[0], MessageKind::Failure) << what;
}

TEST(FaultTest, CaptureRootThatCannotBeMadeOrWrittenFailsAtOnceAndWritesNothing) {
    static const struct {
        const char* name;
        bool firstCaptured;
        bool readOnlyRoot;    // else the root cannot be made
        const char* message;  // the capture root follows
    } cases[] = {
        {"root cannot be made", false, false, "Cannot create capture root "},
        {"read-only root", true, true, "Cannot write in capture root "},
    };
    for (const auto& c : cases) {
        CCapturedFolder folder(c.firstCaptured);
        CFaultyFileSystem faulty;
        if (c.readOnlyRoot) {
            faulty.m_readOnlyFolder = folder.Root();
        } else {
            faulty.m_failCreateFolder = folder.Root();
        }
        CRecordingUi ui;
        EXPECT_EQ(folder.CaptureSecond(faulty, ui), OperationStatus::Failed) << c.name;
        EXPECT_EQ(ui.m_messages,
                  std::vector<std::string>{c.message + folder.Root() + ": Permission denied"})
            << c.name;
        EXPECT_EQ(test::Snapshot(folder.dir.Path()), folder.before) << c.name;
    }
}

TEST(FaultTest, CaptureOnFailingDiskEndsIncompleteAndLosesNoRegion) {
    static const struct {
        const char* name;
        void (*inject)(CFaultyFileSystem&, const CCapturedFolder&);
        const char* firstFailure;  // the file named in the message, in the shared page folder
        const char* reason;        // of its failure
    } cases[] = {
        {"read-only page folder",
         [](CFaultyFileSystem& fs, const CCapturedFolder& f) {
             fs.m_readOnlyFolder = f.SharedPage();
         },
         "Complete.bmp", CFaultyFileSystem::kDenied},
        {"renames fail",
         [](CFaultyFileSystem& fs, const CCapturedFolder&) { fs.m_failRenames = true; },
         "Complete.bmp", CFaultyFileSystem::kBusy},
        {"deletions fail",
         [](CFaultyFileSystem& fs, const CCapturedFolder&) { fs.m_failDeletes = true; },
         "(64--96)(0--32).bmp", CFaultyFileSystem::kBusy},
    };
    for (const auto& c : cases) {
        CCapturedFolder folder;
        CFaultyFileSystem faulty;
        c.inject(faulty, folder);
        CRecordingUi ui;
        ExpectCaptureIncomplete(folder.CaptureSecond(faulty, ui), ui, c.name);
        EXPECT_NE(ui.m_messages[0].find("(first: " + folder.SharedPage() + "/" + c.firstFailure +
                                        ": " + c.reason + ")"),
                  std::string::npos)
            << c.name << ": " << ui.m_messages[0];
        test::ExpectNothingLost(folder.before, folder.dir.Path(), c.name);
    }
}

TEST(FaultTest, CaptureWithAWriteFailingPartWayEndsIncompleteAndLosesNoRegion) {
    // Every write of the second capture in turn is the one that fails.
    std::size_t writes = 0;
    {
        CCapturedFolder folder;
        CFaultyFileSystem counting;
        CRecordingUi ui;
        ASSERT_EQ(folder.CaptureSecond(counting, ui), OperationStatus::Succeeded);
        writes = counting.m_writes;
    }
    ASSERT_GT(writes, 5u);
    for (std::size_t n = 1; n <= writes; ++n) {
        CCapturedFolder folder;
        CFaultyFileSystem faulty;
        faulty.m_failWrite = n;
        CRecordingUi ui;
        const std::string what = "write " + std::to_string(n) + " of " + std::to_string(writes);
        ExpectCaptureIncomplete(folder.CaptureSecond(faulty, ui), ui, what);
        test::ExpectNothingLost(folder.before, folder.dir.Path(), what);
        ExpectWholeBitmaps(folder.dir.Path(), what);
    }
}

// Stops the process, as a kill would, at the n-th call that changes the disk (a write, a new
// file or folder, a rename or a deletion): the call throws. Calls after it reach the disk
// again, as the system's own clean-up of a killed process would.
class CKillingFileSystem : public test::CForwardingFileSystem {
public:
    struct CKilled : std::runtime_error {
        CKilled() : std::runtime_error("killed") {}
    };

    explicit CKillingFileSystem(std::size_t killAt) : m_killAt(killAt) {}

    COpened<CWriteFile> OpenWrite(const std::string& path, WriteMode mode) override {
        Step();
        COpened<CWriteFile> opened = Real().OpenWrite(path, mode);
        if (!opened) {
            return opened;
        }
        return std::make_unique<CKillingWriteFile>(std::move(opened.file), *this);
    }
    CFileResult CreateFolder(const std::string& path) override {
        Step();
        return Real().CreateFolder(path);
    }
    CFileResult DeleteFile(const std::string& path) override {
        Step();
        return Real().DeleteFile(path);
    }
    CFileResult RenameFile(const std::string& from, const std::string& to) override {
        Step();
        return Real().RenameFile(from, to);
    }
    CFileResult RenameFolder(const std::string& from, const std::string& to) override {
        Step();
        return Real().RenameFolder(from, to);
    }
    CFileResult DeleteFolder(const std::string& path) override {
        Step();
        return Real().DeleteFolder(path);
    }

    std::size_t m_steps = 0;

private:
    class CKillingWriteFile : public CWriteFile {
    public:
        CKillingWriteFile(std::unique_ptr<CWriteFile> file, CKillingFileSystem& owner)
            : m_file(std::move(file)), m_owner(owner) {}
        bool Write(const void* data, std::size_t size) override {
            m_owner.Step();
            return m_file->Write(data, size);
        }
        CFileResult Close() override { return m_file->Close(); }

    private:
        std::unique_ptr<CWriteFile> m_file;
        CKillingFileSystem& m_owner;
    };

    void Step() {
        if (++m_steps == m_killAt) {
            throw CKilled();
        }
    }

    std::size_t m_killAt;
};

TEST(FaultTest, CaptureKilledPartWayLeavesTheEarlierTreeAndCompleteFilesOnly) {
    std::size_t steps = 0;
    CSnapshot uninterrupted;
    {
        CCapturedFolder folder;
        CKillingFileSystem counting(0);
        CRecordingUi ui;
        ASSERT_EQ(folder.CaptureSecond(counting, ui), OperationStatus::Succeeded);
        steps = counting.m_steps;
        uninterrupted = test::Snapshot(folder.dir.Path());
    }
    ASSERT_GT(steps, 10u);
    for (std::size_t n = 1; n <= steps; ++n) {
        const std::string what = "killed at " + std::to_string(n) + " of " + std::to_string(steps);
        CCapturedFolder folder;
        CKillingFileSystem killing(n);
        CRecordingUi ui;
        EXPECT_THROW(folder.CaptureSecond(killing, ui), CKillingFileSystem::CKilled) << what;
        // Every earlier file is there unless a complete bitmap containing it was written; every
        // region bitmap is complete; no temporary file is left.
        test::ExpectNothingLost(folder.before, folder.dir.Path(), what);
        ExpectWholeBitmaps(folder.dir.Path(), what);
        // Running the capture again ends as if nothing had happened.
        test::CForwardingFileSystem real;
        CRecordingUi rerun;
        EXPECT_EQ(folder.CaptureSecond(real, rerun), OperationStatus::Succeeded) << what;
        EXPECT_TRUE(test::Snapshot(folder.dir.Path()) == uninterrupted) << what;
    }
}

// The output of every operation replaces a file of the user's only once it is complete, so
// Join may write over one of its inputs and an earlier log survives a failing disk.
TEST(FaultTest, OutputWriteFailingPartWayEndsWithTheFailureMessageAndKeepsTheInputs) {
    static const struct {
        const char* name;
        OperationStatus (*run)(const CCapturedFolder&, CUserInteraction&);
        const char* output;   // below the temporary folder
        const char* message;  // followed by the output path
    } cases[] = {
        {"Generate",
         [](const CCapturedFolder& f, CUserInteraction& ui) { return RunGenerate(f.Root(), ui); },
         "out/equiv.txt", "File generation failed: could not write "},
        {"Join into its first input",
         [](const CCapturedFolder& f, CUserInteraction& ui) {
             return RunJoin(f.dir / "out/equiv.txt", f.dir / "out/more.txt", ui);
         },
         "out/equiv.txt", "File generation failed: could not write "},
        {"Check",
         [](const CCapturedFolder& f, CUserInteraction& ui) { return RunCheck(f.Root(), ui); },
         "out/repeats.log", "Could not write file for output: "},
        {"List",
         [](const CCapturedFolder& f, CUserInteraction& ui) { return RunList(f.Root(), ui); },
         "out/texture.log", "Could not write file for output: "},
    };
    for (const auto& c : cases) {
        CCapturedFolder folder;
        const std::string key = test::TileKey(folder.levels.first, 0);
        test::CPackBuilder out(folder.dir / "out");
        out.AddEquiv("equiv.txt", {{key + "\\(0--32)(0--32)", key + "\\(64--96)(0--32)"}});
        out.AddEquiv("more.txt", {{key + "\\(0--32)(0--32)", "other\\(0--8)(0--8)"}});
        out.AddFile("repeats.log", "an earlier log\r\n");
        out.AddFile("texture.log", "an earlier log\r\n");
        const CSnapshot before = test::Snapshot(folder.dir.Path());

        CFaultyFileSystem faulty;
        faulty.m_failWrite = 1;
        CRecordingUi ui(folder.dir / c.output);
        OperationStatus status;
        {
            CScopedFileSystem scoped(faulty);
            status = c.run(folder, ui);
        }
        EXPECT_EQ(status, OperationStatus::Failed) << c.name;
        EXPECT_EQ(ui.m_messages, std::vector<std::string>{c.message + folder.dir / c.output + ": " +
                                                          CFaultyFileSystem::kFull})
            << c.name;
        EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Failure}) << c.name;
        EXPECT_TRUE(test::Snapshot(folder.dir.Path()) == before) << c.name;
    }
}

// Every output that cannot be written is named with the reason, whatever the failure: on the
// real file system where one can be made, through a failing file system for the rest.
TEST(FaultTest, OutputThatCannotBeWrittenIsNamedWithTheReason) {
    enum class Disk { Real, ReadOnly, Full };
    static const struct {
        const char* name;
        std::string (*make)(const std::string& folder);  // the output, below folder
        Disk disk;
        const char* reason;
        bool atOpen;           // else when the bytes are written
        bool coverageRefuses;  // coverage refuses such an output by its own rule, before writing
    } failures[] = {
    // The real file system's cases, in POSIX's words (strerror).
#ifndef _WIN32
        {"folder missing", [](const std::string& f) { return f + "/missing/out.txt"; }, Disk::Real,
         "No such file or directory", true, false},
        {"a folder",
         [](const std::string& f) {
             std::filesystem::create_directory(f + "/folder");
             return f + "/folder";
         },
         Disk::Real, "Is a directory", true, true},
        {"FIFO without a reader",
         [](const std::string& f) {
             mkfifo((f + "/fifo").c_str(), 0600);
             return f + "/fifo";
         },
         Disk::Real, "No process is reading the FIFO", true, false},
        {"symbolic link",
         [](const std::string& f) {
             test::WriteBytes(f + "/elsewhere.txt", "kept");
             std::filesystem::create_symlink(f + "/elsewhere.txt", f + "/link.txt");
             return f + "/link.txt";
         },
         Disk::Real, kSymbolicLinkReason, true, true},
        {"name too long", [](const std::string& f) { return f + "/" + std::string(300, 'n'); },
         Disk::Real, "File name too long", true, false},
        {"read-only folder",
         [](const std::string& f) {
             std::filesystem::create_directory(f + "/ro");
             chmod((f + "/ro").c_str(), 0555);
             return f + "/ro/out.txt";
         },
         Disk::Real, "Permission denied", true, false},
#endif
        {"read-only file system", [](const std::string& f) { return f + "/out.txt"; },
         Disk::ReadOnly, test::kTestFailure, true, false},
        {"full disk", [](const std::string& f) { return f + "/out.txt"; }, Disk::Full,
         test::CFullDiskFileSystem::kFull, false, false},
    };
    static const struct {
        const char* name;
        OperationStatus (*run)(const CCapturedFolder&, CUserInteraction&);
        const char* openFailure;   // followed by the output, ": " and the reason
        const char* writeFailure;  // the same when the bytes could not be written
    } operations[] = {
        {"Generate",
         [](const CCapturedFolder& f, CUserInteraction& ui) { return RunGenerate(f.Root(), ui); },
         "File generation failed: could not write ", "File generation failed: could not write "},
        {"Join",
         [](const CCapturedFolder& f, CUserInteraction& ui) {
             return RunJoin(f.dir / "one.txt", f.dir / "one.txt", ui);
         },
         "File generation failed: could not write ", "File generation failed: could not write "},
        {"Check",
         [](const CCapturedFolder& f, CUserInteraction& ui) { return RunCheck(f.Root(), ui); },
         "Could not open file for output: ", "Could not write file for output: "},
        {"List",
         [](const CCapturedFolder& f, CUserInteraction& ui) { return RunList(f.Root(), ui); },
         "Could not open file for output: ", "Could not write file for output: "},
        {"Coverage",
         [](const CCapturedFolder& f, CUserInteraction& ui) {
             return RunCoverage(f.Root(), {f.dir / "levels/FIRST.PHD"}, ui);
         },
         "Could not write file for output: ", "Could not write file for output: "},
    };
    // A read-only folder stops no one running as root: then the cases run as another user.
    test::RunWithoutRoot([] {
        for (const auto& failure : failures) {
            for (const auto& operation : operations) {
                const std::string what = std::string(operation.name) + ", " + failure.name;
                if (failure.coverageRefuses && std::string(operation.name) == "Coverage") {
                    continue;
                }
                CCapturedFolder folder;
                const std::string key = test::TileKey(folder.levels.first, 0);
                test::CPackBuilder(folder.dir.Path())
                    .AddEquiv("one.txt", {{key + "\\(0--32)(0--32)", "other\\(0--8)(0--8)"}});
                std::filesystem::create_directory(folder.dir / "o");
                const std::string output = failure.make(folder.dir / "o");
                test::CNoPendingFileSystem readOnly(output);
                test::CFullDiskFileSystem full;
                CFileSystem* const disks[] = {&GetRealFileSystem(), &readOnly, &full};
                CFileSystem& fileSystem = *disks[static_cast<int>(failure.disk)];
                CRecordingUi ui(output);
                OperationStatus status;
                {
                    CScopedFileSystem scoped(fileSystem);
                    status = operation.run(folder, ui);
                }
                EXPECT_EQ(status, OperationStatus::Failed) << what;
                const char* shape = failure.atOpen ? operation.openFailure : operation.writeFailure;
                std::string named = output;
                if (failure.disk == Disk::Full && std::string(operation.name) == "Coverage") {
                    // Coverage writes the pictures of each page while it reads the images, its
                    // reports last: the first page's picture is the first write to fail.
                    std::set<std::string> keys;
                    for (const auto& entry : std::filesystem::directory_iterator(folder.Root())) {
                        keys.insert(entry.path().filename().string());
                    }
                    named = CoverageFilesFolder(CoverageHtmlPath(output)) + "/" + *keys.begin() +
                            ".png";
                }
                EXPECT_EQ(ui.m_messages,
                          std::vector<std::string>{shape + named + ": " + failure.reason})
                    << what;
            }
        }
    });
}

// A level of one page with one texture, a pack with the page's folder, and an earlier text
// and HTML report in FOLDER/r.
struct CCoverageFolder {
    CCoverageFolder() {
        CLevelBuilder level;
        level.AddTile(5);
        level.AddObjectTexture(0, 0, 0, 15, 15);
        level.WriteTo(dir / "L.PHD", false);
        test::CPackBuilder pack(dir / "pack");
        pack.AddFolder(test::TileKey(level, 0));
        test::WriteBytes(Text(), "earlier text");
        test::WriteBytes(dir / "r/coverage.html", "earlier html");
    }
    OperationStatus Run(CFileSystem& fileSystem, CRecordingUi& ui) const {
        CScopedFileSystem scoped(fileSystem);
        return RunCoverage(dir / "pack", {dir / "L.PHD"}, ui);
    }
    std::string Text() const { return dir / "r/coverage.txt"; }
    // Every file below the folder, with the folder's own path in their text made "DIR".
    CSnapshot Files() const {
        CSnapshot files = test::Snapshot(dir.Path());
        for (auto& file : files) {
            file.second = test::ReplaceAll(file.second, dir.Path(), "DIR");
        }
        return files;
    }

    CTempDir dir;
};

TEST(FaultTest, CoverageKilledPartWayLeavesNoNewTextBesideAnOldHtmlReport) {
    std::size_t steps = 0;
    CSnapshot uninterrupted;
    {
        CCoverageFolder folder;
        CKillingFileSystem counting(0);
        CRecordingUi ui(folder.Text());
        ASSERT_EQ(folder.Run(counting, ui), OperationStatus::Succeeded);
        steps = counting.m_steps;
        uninterrupted = folder.Files();
    }
    ASSERT_GT(steps, 3u);
    const std::string newText = uninterrupted.at("r/coverage.txt");
    const std::string newHtml = uninterrupted.at("r/coverage.html");
    for (std::size_t n = 1; n <= steps; ++n) {
        const std::string what = "killed at " + std::to_string(n) + " of " + std::to_string(steps);
        CCoverageFolder folder;
        CKillingFileSystem killing(n);
        CRecordingUi ui(folder.Text());
        EXPECT_THROW(folder.Run(killing, ui), CKillingFileSystem::CKilled) << what;
        // Each report is whole, old or new; the text, written last, is new only beside the new
        // HTML report.
        const CSnapshot files = folder.Files();
        const std::string text = files.at("r/coverage.txt");
        const std::string html = files.at("r/coverage.html");
        EXPECT_TRUE(text == "earlier text" || text == newText) << what;
        EXPECT_TRUE(html == "earlier html" || html == newHtml) << what;
        EXPECT_TRUE(text != newText || html == newHtml) << what;
        // Running it again ends as if nothing had happened.
        test::CForwardingFileSystem real;
        CRecordingUi rerun(folder.Text());
        EXPECT_EQ(folder.Run(real, rerun), OperationStatus::Succeeded) << what;
        EXPECT_TRUE(folder.Files() == uninterrupted) << what;
    }
}

TEST(FaultTest, CoverageRefusesAReportFolderAnotherRunIsWritingInto) {
#ifdef _WIN32
    GTEST_SKIP() << "the other run's lock is held by a forked child, and Windows has no fork";
#else
    CCoverageFolder folder;
    const CSnapshot before = test::Snapshot(folder.dir.Path());
    // Another process holds the report folder, as a coverage run writing there does.
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CFolderLock lock;
        const char state = lock.Lock(folder.dir / "r") == CFolderLock::Result::Locked ? 'L' : 'F';
        (void)!write(ready[1], &state, 1);
        char done = 0;
        (void)!read(release[0], &done, 1);
        _exit(0);
    }
    char state = 0;
    ASSERT_EQ(read(ready[0], &state, 1), 1);
    EXPECT_EQ(state, 'L');
    test::CForwardingFileSystem real;
    CRecordingUi ui(folder.Text());
    EXPECT_EQ(folder.Run(real, ui), OperationStatus::Failed);
    EXPECT_EQ(ui.m_messages,
              std::vector<std::string>{"Another coverage is writing its reports into " +
                                       folder.dir / "r"});
    EXPECT_TRUE(test::Snapshot(folder.dir.Path()) == before);
    (void)!write(release[1], "x", 1);
    int status = 0;
    waitpid(child, &status, 0);
    for (const int fd : {ready[0], ready[1], release[0], release[1]}) {
        close(fd);
    }
    // Once the other run is over, this one writes.
    CRecordingUi after(folder.Text());
    EXPECT_EQ(folder.Run(real, after), OperationStatus::Succeeded);
#endif
}

}  // namespace
}  // namespace ostrake
