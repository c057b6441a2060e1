#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include "support/TestFiles.h"

namespace ostrake {
namespace {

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
        names.push_back(entry.name + (entry.isDirectory ? "/" : ""));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"B.txt", "Sub/", "_", "a", "b.txt"}));
}

TEST(FileSystemTest, MissingFolderCannotBeListed) {
    test::CTempDir dir;
    std::vector<CFolderEntry> entries{{"stale", false}};
    EXPECT_FALSE(GetFileSystem().ListFolder(dir / "missing", entries));
    EXPECT_TRUE(entries.empty());
}

TEST(FileSystemTest, CreatesOneFolderLevelOnly) {
    test::CTempDir dir;
    EXPECT_TRUE(GetFileSystem().CreateFolder(dir / "one"));
    EXPECT_FALSE(GetFileSystem().CreateFolder(dir / "one"));  // exists already
    EXPECT_FALSE(GetFileSystem().CreateFolder(dir / "two/three"));
    EXPECT_TRUE(GetFileSystem().IsFolder(dir / "one"));
    EXPECT_FALSE(GetFileSystem().IsFolder(dir / "two"));
}

TEST(FileSystemTest, DeletesFilesButNotFolders) {
    test::CTempDir dir;
    test::WriteBytes(dir / "f", "x");
    ASSERT_TRUE(GetFileSystem().CreateFolder(dir / "d"));
    EXPECT_TRUE(GetFileSystem().DeleteFile(dir / "f"));
    EXPECT_FALSE(test::FileExists(dir / "f"));
    EXPECT_FALSE(GetFileSystem().DeleteFile(dir / "f"));
    EXPECT_FALSE(GetFileSystem().DeleteFile(dir / "d"));
    EXPECT_TRUE(test::FileExists(dir / "d"));
}

TEST(FileSystemTest, RenameReplacesTheTarget) {
    test::CTempDir dir;
    test::WriteBytes(dir / "new", "new");
    test::WriteBytes(dir / "old", "old");
    EXPECT_TRUE(GetFileSystem().RenameFile(dir / "new", dir / "old"));
    EXPECT_EQ(test::ReadBytes(dir / "old"), "new");
    EXPECT_FALSE(test::FileExists(dir / "new"));
    EXPECT_FALSE(GetFileSystem().RenameFile(dir / "new", dir / "old"));
}

TEST(FileSystemTest, TextModeWritesCrLfAndBinaryModeWritesBytes) {
    test::CTempDir dir;
    ASSERT_TRUE(WriteWholeFile(dir / "t", "a\nb\n\n", WriteMode::Text));
    ASSERT_TRUE(WriteWholeFile(dir / "b", "a\nb\n", WriteMode::Binary));
    EXPECT_EQ(test::ReadBytes(dir / "t"), "a\r\nb\r\n\r\n");
    EXPECT_EQ(test::ReadBytes(dir / "b"), "a\nb\n");
}

TEST(FileSystemTest, WriteFailsForMissingFolderEmptyPathAndFolders) {
    test::CTempDir dir;
    EXPECT_EQ(GetFileSystem().OpenWrite(dir / "missing/f", WriteMode::Binary), nullptr);
    EXPECT_EQ(GetFileSystem().OpenWrite("", WriteMode::Binary), nullptr);
    EXPECT_EQ(GetFileSystem().OpenWrite(dir.Path(), WriteMode::Binary), nullptr);
}

TEST(FileSystemTest, ReadFileReportsSizeAndSeeks) {
    test::CTempDir dir;
    test::WriteBytes(dir / "f", "0123456789");
    std::unique_ptr<CReadFile> file = GetFileSystem().OpenRead(dir / "f");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Size(), 10);
    ASSERT_TRUE(file->Seek(7));
    char buffer[8] = {};
    EXPECT_EQ(file->Read(buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(file->Tell(), 10);
}

class CFailingFileSystem : public CFileSystem {
public:
    std::unique_ptr<CReadFile> OpenRead(const std::string&) override { return nullptr; }
    std::unique_ptr<CWriteFile> OpenWrite(const std::string&, WriteMode) override {
        return nullptr;
    }
    bool CreateFolder(const std::string&) override { return false; }
    bool IsFolder(const std::string&) override { return false; }
    bool DeleteFile(const std::string&) override { return false; }
    bool RenameFile(const std::string&, const std::string&) override { return false; }
    bool ListFolder(const std::string&, std::vector<CFolderEntry>&) override { return false; }
};

TEST(FileSystemTest, ScopedFileSystemReplacesAndRestores) {
    test::CTempDir dir;
    test::WriteBytes(dir / "f", "x");
    CFailingFileSystem failing;
    {
        CScopedFileSystem scope(failing);
        EXPECT_EQ(GetFileSystem().OpenRead(dir / "f"), nullptr);
        EXPECT_FALSE(WriteWholeFile(dir / "g", "y"));
    }
    EXPECT_NE(GetFileSystem().OpenRead(dir / "f"), nullptr);
}

}  // namespace
}  // namespace ostrake
