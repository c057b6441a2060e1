/*
 * Exercises the file system behind GetFileSystem() on real files in temporary folders. Each test
 * prepares a folder, makes calls through the interface and checks the bytes, the names or the
 * failure kind that come back. Results convert to bool and carry a failure kind with a reason
 * text, and an open adds a file or folder pointer that has to be checked before use. Tests that
 * need FIFOs or permission bits are skipped on Windows. The last test installs a file system whose
 * calls fail, and checks that the real one returns when the scope ends.
 */
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>

#ifndef _WIN32
#include <sys/stat.h>

#include "support/ChildProcess.h"
#endif
#include "support/TestFiles.h"

namespace ostrake {
namespace {

// Byte order puts capitals before the underscore and the underscore before small letters: B is
// 0x42, S 0x53, _ 0x5F, a 0x61. A locale-aware or case-blind sort would give another order and
// fail here.
TEST(FileSystemTest, ListsFolderSortedByteWiseWithDirectoryFlag) {
    test::CTempDir dir;
    test::WriteBytes(dir / "b.txt", "x");
    test::WriteBytes(dir / "B.txt", "x");
    test::WriteBytes(dir / "a", "x");
    test::WriteBytes(dir / "_", "x");
    ASSERT_TRUE(GetFileSystem().CreateFolder(dir / "Sub"));

    std::vector<CFolderEntry> entries;
    ASSERT_TRUE(GetFileSystem().ListFolder(dir.Path(), entries));
    std::vector<std::string> names;
    for (const CFolderEntry& entry : entries) {
        // The slash is added for the comparison, so one list of strings checks the order and the
        // directory flag together.
        names.push_back(entry.name + (entry.isDirectory ? "/" : ""));
    }
#ifdef _WIN32
    // Names that differ only in case name one file there.
    EXPECT_EQ(names, (std::vector<std::string>{"Sub/", "_", "a", "b.txt"}));
#else
    EXPECT_EQ(names, (std::vector<std::string>{"B.txt", "Sub/", "_", "a", "b.txt"}));
#endif
}

TEST(FileSystemTest, MissingFolderCannotBeListed) {
    test::CTempDir dir;
    // The list starts with an old entry, so the test also proves that a failed listing empties it
    // and a caller cannot take earlier names for the folder's content.
    std::vector<CFolderEntry> entries{{"stale", false}};
    EXPECT_FALSE(GetFileSystem().ListFolder(dir / "missing", entries));
    EXPECT_TRUE(entries.empty());
}

TEST(FileSystemTest, OpenFolderListsManyEntriesAndReadsFilesByNameAfterAMove) {
#ifndef _WIN32
    test::CTempDir dir;
    // Enough long names that the listing takes several reads of the kernel's records.
    const std::string page = dir / "page";
    std::vector<std::string> expected;
    // Names of 49 to 52 characters, 1500 times, come to more than 73,000 bytes of names alone.
    // Each file holds its own number as text, so its content tells which file was opened and files
    // 0 to 9 are one byte long. WriteBytes also makes the folder page, which nothing else creates.
    for (int i = 0; i < 1500; ++i) {
        const std::string name = "(" + std::to_string(i) + "--" + std::string(40, 'x') + ").png";
        test::WriteBytes(page + "/" + name, std::to_string(i));
        expected.push_back(name);
    }
    ASSERT_EQ(mkfifo((page + "/fifo").c_str(), 0600), 0);
    ASSERT_TRUE(GetFileSystem().CreateFolder(page + "/sub"));
    expected.insert(expected.end(), {"fifo", "sub"});
    // A dash (0x2D) sorts before the digits, so the list begins with the files numbered 0, 1, 10
    // and 100. The indexes 0 to 3 used on expected below rely on this.
    std::sort(expected.begin(), expected.end());

    std::vector<CFolderEntry> entries;
    std::unique_ptr<CFolder> folder = GetFileSystem().OpenFolder(page, &entries).file;
    ASSERT_NE(folder, nullptr);
    std::vector<std::string> names;
    for (const CFolderEntry& entry : entries) {
        names.push_back(entry.name);
    }
    EXPECT_EQ(names, expected);

    // The folder is held, not its path: a move does not lose it.
    std::filesystem::rename(page, dir / "moved");
    // The name must be in entries, because the result of the search is dereferenced without a test
    // for the end. The reference points into entries and lasts until that vector is changed.
    const auto entryOf = [&entries](const std::string& name) -> const CFolderEntry& {
        return *std::find_if(entries.begin(), entries.end(),
                             [&name](const CFolderEntry& entry) { return entry.name == name; });
    };
    const std::string first = "(0--" + std::string(40, 'x') + ").png";
    std::unique_ptr<CReadFile> file = folder->OpenRead(entryOf(first)).file;
    ASSERT_NE(file, nullptr);
    char bytes[8] = {};
    // The file numbered 0 holds the single character 0, so a request for eight bytes returns one.
    EXPECT_EQ(file->Read(bytes, sizeof bytes), 1u);
    EXPECT_EQ(bytes[0], '0');
    EXPECT_EQ(file->Size(), 1);
    std::unique_ptr<CReadFile> unread = folder->OpenRead(entryOf(expected[1])).file;
    ASSERT_NE(unread, nullptr);
    EXPECT_EQ(unread->Size(), 1);  // asked for, not yet read: "1"
    // The three refusals are told apart by kind: a FIFO is Special, a folder is WrongType, and a
    // name that is not there is Missing. The last entry is made by hand, so OpenRead has to cope
    // with names that the listing did not give.
    EXPECT_EQ(folder->OpenRead(entryOf("fifo")).result.failure, FileFailure::Special);
    EXPECT_EQ(folder->OpenRead(entryOf("sub")).result.failure, FileFailure::WrongType);
    EXPECT_EQ(folder->OpenRead(CFolderEntry{"missing"}).result.failure, FileFailure::Missing);

    // Listed as files, now a folder and a FIFO: they read as empty, at once.
    const CFolderEntry* second = &entryOf(expected[2]);
    const CFolderEntry* third = &entryOf(expected[3]);
    std::filesystem::remove(dir / ("moved/" + second->name));
    std::filesystem::remove(dir / ("moved/" + third->name));
    ASSERT_TRUE(GetFileSystem().CreateFolder(dir / ("moved/" + second->name)));
    ASSERT_EQ(mkfifo((dir / ("moved/" + third->name)).c_str(), 0600), 0);
    for (const CFolderEntry* changed : {second, third}) {
        std::unique_ptr<CReadFile> now = folder->OpenRead(*changed).file;
        // A refused open is accepted as well. When a file does come back, it must give no bytes
        // and no positive size, and the read from the FIFO must return instead of waiting for a
        // writer.
        if (now) {
            EXPECT_EQ(now->Read(bytes, sizeof bytes), 0u) << changed->name;
            EXPECT_LE(now->Size(), 0) << changed->name;
        }
    }
    // The old path is gone since the rename, so opening by path fails although the held folder
    // still works. The failure also empties entries, after which second and third point at nothing
    // and must not be used.
    EXPECT_EQ(GetFileSystem().OpenFolder(page, &entries).result.failure, FileFailure::Missing);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(GetFileSystem().OpenFolder(dir / ("moved/" + expected[0]), &entries).result.failure,
              FileFailure::WrongType);
    // A null list means that the caller wants the folder without its entries. Success and failure
    // must both work without one.
    EXPECT_FALSE(GetFileSystem().OpenFolder(page, nullptr));
    EXPECT_TRUE(GetFileSystem().OpenFolder(dir / "moved", nullptr));
#else
    GTEST_SKIP() << "needs FIFOs (mkfifo), which Windows does not have";
#endif
}

TEST(FileSystemTest, CreatesOneFolderLevelOnly) {
    test::CTempDir dir;
    EXPECT_TRUE(GetFileSystem().CreateFolder(dir / "one"));
    EXPECT_EQ(GetFileSystem().CreateFolder(dir / "one").reason, test::AlreadyExistsReason());
    // The parent two does not exist. The call has to report that instead of creating both levels,
    // and the check below confirms that two was not left behind.
    EXPECT_EQ(GetFileSystem().CreateFolder(dir / "two/three").reason, test::NoSuchFolderReason());
    EXPECT_TRUE(GetFileSystem().IsFolder(dir / "one"));
    EXPECT_FALSE(GetFileSystem().IsFolder(dir / "two"));
}

TEST(FileSystemTest, DeletesFilesButNotFolders) {
    test::CTempDir dir;
    test::WriteBytes(dir / "f", "x");
    ASSERT_TRUE(GetFileSystem().CreateFolder(dir / "d"));
    EXPECT_TRUE(GetFileSystem().DeleteFile(dir / "f"));
    EXPECT_FALSE(test::FileExists(dir / "f"));
    // The file was deleted two lines up, so a second delete reports Missing, while a folder
    // reports WrongType and stays in place.
    EXPECT_EQ(GetFileSystem().DeleteFile(dir / "f").failure, FileFailure::Missing);
    EXPECT_EQ(GetFileSystem().DeleteFile(dir / "d").failure, FileFailure::WrongType);
    EXPECT_TRUE(test::FileExists(dir / "d"));
}

// A folder is renamed with what it holds, never over a folder that holds files, and deleted only
// when empty.
TEST(FileSystemTest, FoldersAreRenamedWholeAndDeletedOnlyWhenEmpty) {
    test::CTempDir dir;
    CFileSystem& fileSystem = GetFileSystem();
    test::WriteBytes(dir / "hidden/a.bmp", "a");
    test::WriteBytes(dir / "taken/b.bmp", "b");
    // Both folders hold a file. Had the refused rename merged or replaced anything, the recursive
    // listing below would show other names.
    EXPECT_FALSE(fileSystem.RenameFolder(dir / "hidden", dir / "taken"));
    EXPECT_TRUE(fileSystem.RenameFolder(dir / "hidden", dir / "page"));
    EXPECT_EQ(test::ListFilesRecursive(dir.Path()),
              (std::vector<std::string>{"page/a.bmp", "taken/b.bmp"}));
    EXPECT_FALSE(fileSystem.DeleteFolder(dir / "page"));
    // The path names a file, so DeleteFolder must refuse it and leave it for the DeleteFile call
    // that follows, which is what empties the folder.
    EXPECT_FALSE(fileSystem.DeleteFolder(dir / "page/a.bmp"));
    ASSERT_TRUE(fileSystem.DeleteFile(dir / "page/a.bmp"));
    EXPECT_TRUE(fileSystem.DeleteFolder(dir / "page"));
    EXPECT_FALSE(fileSystem.IsFolder(dir / "page"));
}

TEST(FileSystemTest, RenameReplacesTheTarget) {
    test::CTempDir dir;
    test::WriteBytes(dir / "new", "new");
    test::WriteBytes(dir / "old", "old");
    EXPECT_TRUE(GetFileSystem().RenameFile(dir / "new", dir / "old"));
    EXPECT_EQ(test::ReadBytes(dir / "old"), "new");
    EXPECT_FALSE(test::FileExists(dir / "new"));
    // The first rename used up the source name, so repeating it fails with Missing.
    EXPECT_EQ(GetFileSystem().RenameFile(dir / "new", dir / "old").failure, FileFailure::Missing);
}

// Writes bytes through the door: false when the file cannot be opened or fully written.
bool WriteThroughDoor(const std::string& path, const std::string& bytes,
                      WriteMode mode = WriteMode::Binary) {
    std::unique_ptr<CWriteFile> file = GetFileSystem().OpenWrite(path, mode).file;
    if (!file) {
        return false;
    }
    // The result is kept and not returned at once, so that Close runs after a failed write too.
    // Close comes first in the return expression for the same reason: with written on the left, a
    // false value would skip it.
    const bool written = file->Write(bytes);
    return file->Close() && written;
}

TEST(FileSystemTest, TextModeWritesCrLfAndBinaryModeWritesBytes) {
    test::CTempDir dir;
    // Text mode puts a CR before every LF, including the one on the blank line, so five characters
    // become eight. The binary file keeps its four bytes on every platform, Windows included.
    ASSERT_TRUE(WriteThroughDoor(dir / "t", "a\nb\n\n", WriteMode::Text));
    ASSERT_TRUE(WriteThroughDoor(dir / "b", "a\nb\n", WriteMode::Binary));
    EXPECT_EQ(test::ReadBytes(dir / "t"), "a\r\nb\r\n\r\n");
    EXPECT_EQ(test::ReadBytes(dir / "b"), "a\nb\n");
}

TEST(FileSystemTest, WriteFailsForMissingFolderEmptyPathAndFolders) {
    test::CTempDir dir;
    EXPECT_EQ(GetFileSystem().OpenWrite(dir / "missing/f", WriteMode::Binary).result.reason,
              test::NoSuchFolderReason());
    // An empty path is reported with the same reason as a path whose folder does not exist.
    EXPECT_EQ(GetFileSystem().OpenWrite("", WriteMode::Binary).result.reason,
              test::NoSuchFolderReason());
    EXPECT_EQ(GetFileSystem().OpenWrite(dir.Path(), WriteMode::Binary).result.reason,
              "Is a directory");
}

TEST(FileSystemTest, ReadFileReportsSizeAndSeeks) {
    test::CTempDir dir;
    test::WriteBytes(dir / "f", "0123456789");
    std::unique_ptr<CReadFile> file = GetFileSystem().OpenRead(dir / "f").file;
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Size(), 10);
    // Position 7 of 10 leaves three bytes, so the request for eight returns 3 and the position
    // stops at the end, 10, not at 15.
    ASSERT_TRUE(file->Seek(7));
    char buffer[8] = {};
    EXPECT_EQ(file->Read(buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(file->Tell(), 10);
}

// A plain blocking open of a FIFO waits until another process opens the other end. Nothing here
// does, so an implementation that blocks would hang this test instead of failing it.
TEST(FileSystemTest, FifoIsNeitherReadNorWrittenAndNeverBlocks) {
#ifndef _WIN32
    test::CTempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The link leads to the FIFO, so the loop below checks that the refusal goes by what the link
    // names and not by the link itself.
    std::filesystem::create_symlink(dir / "fifo", dir / "link");
    for (const std::string name : {"fifo", "link"}) {
        EXPECT_EQ(GetFileSystem().OpenRead(dir / name).result.failure, FileFailure::Special)
            << name;
        // No reader: refused at once, and told so.
        EXPECT_EQ(GetFileSystem().OpenWrite(dir / name, WriteMode::Binary).result.reason,
                  "No process is reading the FIFO")
            << name;
    }
    EXPECT_EQ(GetFileSystem().OpenRead(dir.Path()).result.failure, FileFailure::WrongType);
#else
    GTEST_SKIP() << "needs FIFOs (mkfifo), which Windows does not have";
#endif
}

TEST(FileSystemTest, ListingMarksSpecialFilesAlsoBehindLinks) {
#ifndef _WIN32
    test::CTempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    test::WriteBytes(dir / "file", "x");
    std::filesystem::create_symlink(dir / "fifo", dir / "link");
    std::vector<CFolderEntry> entries;
    ASSERT_TRUE(GetFileSystem().ListFolder(dir.Path(), entries));
    // The listing is sorted, so the three indexes below stand for fifo, file and link. The size
    // has to be asserted first, or a short list would be read past its end.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries[0].isSpecial);   // fifo
    EXPECT_FALSE(entries[1].isSpecial);  // file
    EXPECT_TRUE(entries[2].isSpecial);   // link
#else
    GTEST_SKIP() << "needs FIFOs (mkfifo), which Windows does not have";
#endif
}

TEST(FileSystemTest, MissingPathsAndOtherKindsAreFailuresReadersSkip) {
    test::CTempDir dir;
    test::WriteBytes(dir / "file", "x");
    std::vector<CFolderEntry> entries;
    // The calls run while this array is being filled, and the loop then compares the stored
    // results. Both listings share entries because only their results matter here.
    const struct {
        const char* name;
        CFileResult result;
        FileFailure expected;
    } cases[] = {
        {"missing file", GetFileSystem().OpenRead(dir / "missing").result, FileFailure::Missing},
        {"below a file", GetFileSystem().OpenRead(dir / "file/below").result, FileFailure::Missing},
        {"folder read", GetFileSystem().OpenRead(dir.Path()).result, FileFailure::WrongType},
        {"missing folder", GetFileSystem().ListFolder(dir / "missing", entries),
         FileFailure::Missing},
        {"file listed", GetFileSystem().ListFolder(dir / "file", entries), FileFailure::WrongType},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result.failure, c.expected) << c.name;
        // A path that is absent or of another kind counts as skipped: it still has a reason text,
        // but DescribeUnreadable gives an empty message for it, so a reader has nothing to report.
        EXPECT_TRUE(c.result.IsSkipped()) << c.name;
        EXPECT_FALSE(c.result.reason.empty()) << c.name;
        EXPECT_EQ(DescribeUnreadable(dir / "x", c.result), "") << c.name;
    }
}

TEST(FileSystemTest, FilesAndFoldersWithoutPermissionAreUnreadable) {
#ifndef _WIN32
    // Root passes permission checks, so as root the opens below would succeed. The body therefore
    // runs without that privilege.
    test::RunWithoutRoot([] {
        test::CTempDir dir;
        test::WriteBytes(dir / "file", "x");
        test::WriteBytes(dir / "folder/inner", "x");
        ASSERT_EQ(chmod((dir / "file").c_str(), 0), 0);
        // Mode 0 on a folder takes away both listing it and passing through it. That is why the
        // file inner, whose own mode is untouched, is reported as Denied and not as Missing. It
        // has to be created before this call.
        ASSERT_EQ(chmod((dir / "folder").c_str(), 0), 0);
        std::vector<CFolderEntry> entries;
        for (const CFileResult& result : {GetFileSystem().OpenRead(dir / "file").result,
                                          GetFileSystem().ListFolder(dir / "folder", entries),
                                          GetFileSystem().OpenRead(dir / "folder/inner").result}) {
            EXPECT_EQ(result.failure, FileFailure::Denied);
            EXPECT_EQ(result.reason, "Permission denied");
            // Denied differs from the skipped kinds: the file exists but cannot be read, so
            // DescribeUnreadable must give a message with the path and the reason.
            EXPECT_FALSE(result.IsSkipped());
        }
        EXPECT_EQ(DescribeUnreadable(dir / "file", GetFileSystem().OpenRead(dir / "file").result),
                  "Cannot read " + dir / "file" + ": Permission denied");
    });
#else
    GTEST_SKIP() << "takes read permission away with chmod; Windows has no POSIX permissions";
#endif
}

TEST(FileSystemTest, ReadsAcrossBufferFillsAndSeeksBack) {
    test::CTempDir dir;
    std::string bytes;
    for (int i = 0; i < 300000; ++i) {
        // The first term repeats every 256 bytes, and the second adds one for each such block:
        // byte 0 is 0 and byte 256 is 1. A read that lands a whole block away from the right place
        // therefore gives different bytes.
        bytes += static_cast<char>(i * 7 + i / 256);
    }
    test::WriteBytes(dir / "f", bytes);
    std::unique_ptr<CReadFile> file = GetFileSystem().OpenRead(dir / "f").file;
    ASSERT_NE(file, nullptr);
    std::string got(5, '\0');
    // Five bytes are read first so that the seeks below start from a file already in use, not from
    // one just opened.
    ASSERT_EQ(file->Read(got.data(), 5), 5u);
    EXPECT_EQ(got, bytes.substr(0, 5));
    static const struct {
        std::int64_t position;
        std::size_t size;
    } cases[] = {{16380, 10}, {3, 100000}, {290000, 20000}, {0, 300000}, {299999, 1}};
    for (const auto& c : cases) {
        ASSERT_TRUE(file->Seek(c.position));
        std::string part(c.size, '\0');
        const std::size_t expected =
            std::min<std::size_t>(c.size, bytes.size() - static_cast<std::size_t>(c.position));
        EXPECT_EQ(file->Read(part.data(), c.size), expected) << c.position;
        EXPECT_EQ(part.substr(0, expected), bytes.substr(c.position, expected)) << c.position;
        EXPECT_EQ(file->Tell(), c.position + static_cast<std::int64_t>(expected)) << c.position;
    }
}

// The files below folder that this process's io_uring rings hold in their file tables (Linux
// shows them in the ring's fdinfo); 0 elsewhere.
std::size_t FilesHeldByRings(const std::string& folder) {
    std::size_t held = 0;
#ifdef __linux__
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // Descriptors of other kinds are passed over. A link that cannot be read gives an empty
        // path through the error overload, so a descriptor that closes during the walk is passed
        // over too.
        if (std::filesystem::read_symlink(fd.path(), error).string() != "anon_inode:[io_uring]") {
            continue;
        }
        std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
        std::string line;
        while (std::getline(info, line)) {
            // A line counts once when the folder's path occurs anywhere in it, so folder has to be
            // a path as distinctive as a temporary folder's.
            held += line.find(folder) != std::string::npos ? 1 : 0;
        }
    }
#else
    (void)folder;
#endif
    return held;
}

// Files said ahead are read many at a time where the system can: what each open gives is what
// an open of that file alone gives, in or out of the order said, across two folders read in
// turn, for files of every size and for files changed since the listing.
TEST(FileSystemTest, FilesExpectedAheadReadAsWhenOpenedAlone) {
    test::CTempDir dir;
    const auto content = [](int i) {
        // Sizes run from 0 bytes for file 0 and 37 for file 1 up to 2997 for file 81. File 82
        // wraps round to 34. Adding i to each byte makes the contents differ between files, so a
        // result handed out for the wrong name is noticed.
        std::string bytes(static_cast<std::size_t>(i * 37 % 3000), '\0');
        for (std::size_t b = 0; b < bytes.size(); ++b) {
            bytes[b] = static_cast<char>(b * 13 + static_cast<std::size_t>(i));
        }
        return bytes;
    };
    std::string large(200000, '\0');
    for (std::size_t b = 0; b < large.size(); ++b) {
        large[b] = static_cast<char>(b / 7);
    }
    std::map<std::string, std::string> files;  // name -> its bytes, in both folders
    for (int i = 0; i < 90; ++i) {
        files["f" + std::to_string(1000 + i)] = content(i);
    }
    // This takes the place of the 1850 bytes that file 50 had, so one file in the middle is far
    // larger than its neighbours.
    files["f1050"] = large;
    for (const char* folderName : {"a", "b"}) {
        for (const auto& [name, bytes] : files) {
            test::WriteBytes(dir / (std::string(folderName) + "/" + name), bytes);
        }
    }
    std::vector<CFolderEntry> listed;
    std::unique_ptr<CFolder> a = GetFileSystem().OpenFolder(dir / "a", &listed).file;
    std::unique_ptr<CFolder> b = GetFileSystem().OpenFolder(dir / "b", nullptr).file;
    ASSERT_TRUE(a && b);
    // The views point into the strings of listed, which must stay unchanged for as long as names
    // is used.
    std::vector<std::string_view> names;
    for (const CFolderEntry& entry : listed) {
        names.push_back(entry.name);
    }
    // Both folders announce their files before either is read, so the reads below alternate
    // between two sets of expectations that are open together.
    a->ExpectReads(names);
    b->ExpectReads(names);
    // Changed since the listing: gone, a folder now, empty now.
    std::filesystem::remove(dir / "a/f1040");
    std::filesystem::remove(dir / "a/f1041");
    ASSERT_TRUE(GetFileSystem().CreateFolder(dir / "a/f1041"));
    test::WriteBytes(dir / "a/f1042", "");

    // Opens one file and compares it with what files says, apart from the three names changed in
    // folder a. The name must already be a key of files, because the lookup with [] would add an
    // empty entry and the test would expect no bytes. A failed ASSERT leaves this lambda only, and
    // the loops go on.
    const auto expectRead = [&](CFolder& folder, const std::string& name,
                                const std::string& where) {
        COpened<CReadFile> opened = folder.OpenRead(CFolderEntry{name});
        if (where == "a" && name == "f1040") {
            EXPECT_EQ(opened.result.failure, FileFailure::Missing);
            return;
        }
        if (where == "a" && name == "f1041" && !opened) {
            return;  // a folder now: Windows refuses to open it, POSIX reads it as empty
        }
        ASSERT_TRUE(opened) << where << name;
        std::string expected = files[name];
        if (where == "a" && (name == "f1041" || name == "f1042")) {
            expected.clear();
        }
        // Ten spare bytes are requested so that a file which returns too much shows up as a longer
        // string.
        std::string got(expected.size() + 10, '\0');
        got.resize(opened.file->Read(got.data(), got.size()));
        EXPECT_EQ(got, expected) << where << name;
        if (!expected.empty()) {
            EXPECT_EQ(opened.file->Size(), static_cast<std::int64_t>(expected.size()))
                << where << name;
            // Going back after the whole file was read checks that the content can be read again.
            // A file of one byte, such as c/f1, has nothing at position 1 and gives 0.
            ASSERT_TRUE(opened.file->Seek(1));
            char second = 0;
            EXPECT_EQ(opened.file->Read(&second, 1), expected.size() > 1 ? 1u : 0u);
        }
    };
    // In order, the two folders in turn; then backwards, skipping some; then a file not said.
    for (std::size_t i = 0; i < names.size(); ++i) {
        expectRead(*a, std::string(names[i]), "a");
        expectRead(*b, std::string(names[i]), "b");
    }
    // The test in the loop head counts an unsigned index down without passing below zero. From 90
    // names it reads 89 and 88, leaves out 87, and so on, so announced files are also asked for in
    // reverse and with gaps.
    for (std::size_t i = names.size(); i-- > 0;) {
        if (i % 3 != 0) {
            expectRead(*a, std::string(names[i]), "a");
        }
    }
    test::WriteBytes(dir / "a/unsaid", "new");
    files["unsaid"] = "new";
    expectRead(*a, "unsaid", "a");

    // A last folder of fewer files than a batch: once the folders are closed, none of their files
    // is held open any more, in any batch's place.
    test::WriteBytes(dir / "c/f1", "1");
    test::WriteBytes(dir / "c/f2", "22");
    std::unique_ptr<CFolder> c = GetFileSystem().OpenFolder(dir / "c", nullptr).file;
    ASSERT_NE(c, nullptr);
    c->ExpectReads({"f1", "f2"});
    files["f1"] = "1";
    files["f2"] = "22";
    expectRead(*c, "f1", "c");
    expectRead(*c, "f2", "c");
    // The folders have to be closed before the count, since an open folder may still hold files it
    // was told to expect.
    a.reset();
    b.reset();
    c.reset();
    EXPECT_EQ(FilesHeldByRings(dir.Path()), 0u);
}

// Answers with the same error from each call it overrides, and says no to IsFolder. The value
// converts to both result types, so opens carry no file. OpenFolder, RenameFolder and DeleteFolder
// are not overridden and keep the base class behaviour.
class CFailingFileSystem : public CFileSystem {
public:
    COpened<CReadFile> OpenRead(const std::string&) override { return kBroken; }
    COpened<CWriteFile> OpenWrite(const std::string&, WriteMode) override { return kBroken; }
    CFileResult CreateFolder(const std::string&) override { return kBroken; }
    bool IsFolder(const std::string&) override { return false; }
    CFileResult DeleteFile(const std::string&) override { return kBroken; }
    CFileResult RenameFile(const std::string&, const std::string&) override { return kBroken; }
    CFileResult ListFolder(const std::string&, std::vector<CFolderEntry>&) override {
        return kBroken;
    }

private:
    inline static const CFileResult kBroken{FileFailure::Other, "Input/output error"};
};

TEST(FileSystemTest, ScopedFileSystemReplacesAndRestores) {
    test::CTempDir dir;
    test::WriteBytes(dir / "f", "x");
    // Declared outside the block so that it outlives the scope object that makes it the current
    // file system.
    CFailingFileSystem failing;
    {
        CScopedFileSystem scope(failing);
        EXPECT_EQ(GetFileSystem().OpenRead(dir / "f").result.reason, "Input/output error");
        // The open fails here, so the helper returns false before it touches the null file.
        EXPECT_FALSE(WriteThroughDoor(dir / "g", "y"));
    }
    EXPECT_TRUE(GetFileSystem().OpenRead(dir / "f"));
}

}  // namespace
}  // namespace ostrake
