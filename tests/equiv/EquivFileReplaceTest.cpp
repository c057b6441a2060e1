// WriteEquivFile replaces an existing file only with a complete one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "equiv/EquivFile.h"
#include "platform/FileSystem.h"
#include "support/EquivText.h"
#include "support/ForwardingFileSystem.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

// The real file system, except that a write stops half way or a rename fails when asked to.
class CFailingFileSystem : public test::CForwardingFileSystem {
public:
    // With both flags false the calls reach the real file system unchanged, so one class serves
    // each failure by itself.
    bool m_failWrites = false;
    bool m_failRenames = false;

    // A failed open is handed back with its own error, so the wrapper is put only round a file
    // that did open.
    COpened<CWriteFile> OpenWrite(const std::string& path, WriteMode mode) override {
        COpened<CWriteFile> opened = Real().OpenWrite(path, mode);
        if (!opened || !m_failWrites) {
            return opened;
        }
        return std::make_unique<CHalfFile>(std::move(opened.file));
    }
    CFileResult RenameFile(const std::string& from, const std::string& to) override {
        if (m_failRenames) {
            return {FileFailure::Denied, "Permission denied"};
        }
        return Real().RenameFile(from, to);
    }

private:
    // Writes half of the first piece it is given, then fails, as a disk that fills up does.
    class CHalfFile : public CWriteFile {
    public:
        explicit CHalfFile(std::unique_ptr<CWriteFile> file) : m_file(std::move(file)) {}
        bool Write(const void* data, std::size_t size) override {
            // The half goes to the real file, so there is a partial file on disk when the false is
            // seen. size / 2 rounds down: of 21 bytes 10 are written, of 1 none.
            m_file->Write(data, size / 2);
            return false;
        }
        CFileResult Close() override {
            // Closing the real file first lets go of its handle; the error is returned whatever
            // the real close gives.
            m_file->Close();
            return {FileFailure::Other, "No space left on device"};
        }

    private:
        std::unique_ptr<CWriteFile> m_file;
    };
};

TEST(EquivFileReplaceTest, FailedWriteLeavesTheEarlierFileAsItWas) {
    static const struct {
        const char* name;
        bool failWrites;
        bool failRenames;
    } cases[] = {
        {"write stops half way", true, false},
        {"rename fails", false, true},
    };
    const std::vector<std::vector<std::string>> groups = {{"a", "b"}, {"c", "d"}};
    for (const auto& c : cases) {
        test::CTempDir dir;
        test::WriteBytes(dir / "equiv.txt", "an earlier file");
        CFailingFileSystem failing;
        failing.m_failWrites = c.failWrites;
        failing.m_failRenames = c.failRenames;
        {
            // The block ends the scoped file system before the two checks that follow it.
            CScopedFileSystem scoped(failing);
            EXPECT_FALSE(WriteEquivFile(dir / "equiv.txt", test::GroupPointers(groups))) << c.name;
        }
        EXPECT_EQ(test::ReadBytes(dir / "equiv.txt"), "an earlier file") << c.name;
        // The folder is listed whole, so a temporary file left behind would show up under whatever
        // name it had.
        EXPECT_EQ(test::ListFilesRecursive(dir.Path()), std::vector<std::string>{"equiv.txt"})
            << c.name;
    }
}

TEST(EquivFileReplaceTest, CompleteFileReplacesTheEarlierOneAndLeavesNoTemporaryFile) {
    test::CTempDir dir;
    // 55 bytes against the 52 of the new file: writing over the start in place would leave the
    // last 3 bytes and fail the comparison.
    test::WriteBytes(dir / "equiv.txt", "an earlier file that is longer than the new one will be");
    const std::vector<std::vector<std::string>> groups = {{"a", "b"}};
    EXPECT_TRUE(WriteEquivFile(dir / "equiv.txt", test::GroupPointers(groups)));
    EXPECT_EQ(test::ReadBytes(dir / "equiv.txt"),
              "ORVELT TEXTURE EQUIV\r\n\r\nBeginEquiv\r\na\r\nb\r\nEndEquiv\r\n");
    EXPECT_EQ(test::ListFilesRecursive(dir.Path()), std::vector<std::string>{"equiv.txt"});
}

}  // namespace
}  // namespace ostrake
