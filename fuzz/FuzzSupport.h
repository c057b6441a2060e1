// What the fuzz targets share: a file system held in memory (so that a target touches no disk
// and starts every input from the same state), a user interaction that only counts, a reader of
// the fuzzer's bytes, and the check that turns a broken invariant into a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "interaction/UserInteraction.h"
#include "platform/FileSystem.h"

namespace ostrake::fuzz {

// A POSIX-like file system in memory. Paths are made absolute ("/" + relative path) and
// normalised ("//", "." and ".." resolved); a file needs an existing parent folder. Files open
// for writing are truncated at once and keep growing even after they are deleted or renamed,
// as open files on a POSIX system do. Opening a folder for reading succeeds and reads nothing.
class CMemoryFileSystem : public CFileSystem {
public:
    CMemoryFileSystem();

    COpened<CReadFile> OpenRead(const std::string& path) override;
    COpened<CWriteFile> OpenWrite(const std::string& path, WriteMode mode) override;
    CFileResult CreateFolder(const std::string& path) override;
    bool IsFolder(const std::string& path) override;
    CFileResult DeleteFile(const std::string& path) override;
    CFileResult RenameFile(const std::string& from, const std::string& to) override;
    CFileResult RenameFolder(const std::string& from, const std::string& to) override;
    CFileResult DeleteFolder(const std::string& path) override;
    CFileResult ListFolder(const std::string& path, std::vector<CFolderEntry>& entries) override;

    // Test set-up, without failures: makes folder and its missing parents; writes a file.
    void AddFolder(const std::string& path);
    void AddFile(const std::string& path, const std::string& bytes);
    // The bytes of a file, or null when there is none.
    const std::string* Find(const std::string& path) const;
    // Every file, by normalised path.
    std::vector<std::string> Files() const;

    static std::string Normalise(const std::string& path);

private:
    struct CNode {
        bool isFolder = false;
        std::shared_ptr<std::string> bytes;
    };
    static std::string Parent(const std::string& normalised);
    bool ParentIsFolder(const std::string& normalised) const;

    std::map<std::string, CNode> m_nodes;
};

// Counts the messages it is shown; the output prompt answers with a fixed path.
class CQuietUi : public CUserInteraction {
public:
    explicit CQuietUi(std::string outputPath = "") : m_outputPath(std::move(outputPath)) {}
    void ShowMessage(const std::string& text, MessageKind kind) override;
    std::string ChooseOutputFile(const std::string&) override { return m_outputPath; }

    std::string m_outputPath;
    std::size_t m_failures = 0;
    std::size_t m_results = 0;
    std::string m_last;
};

// Takes the fuzzer's bytes from the front; an exhausted input yields zeros.
class CFuzzInput {
public:
    CFuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_pos >= m_size; }
    std::uint8_t Byte();
    std::uint16_t Word();
    // Up to size bytes (fewer at the end).
    std::string Bytes(std::size_t size);

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// The parts of data between occurrences of separator; always at least one part.
std::vector<std::string> SplitInput(const std::uint8_t* data, std::size_t size,
                                    const std::string& separator);

// Prints what broke and aborts, so that the fuzzer (or the replay) reports the input.
[[noreturn]] void Fail(const std::string& what);
inline void Check(bool condition, const char* what) {
    if (!condition) {
        Fail(what);
    }
}

}  // namespace ostrake::fuzz
