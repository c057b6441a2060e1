/*
 * Gives tests temporary folders, exact file bytes, links, listings and the system's own error
 * texts. The free functions take paths as UTF-8 and convert them with u8path, so names outside the
 * ANSI code page work on Windows. CTempDir creates its folder on construction and removes it with
 * its contents on destruction.
 */
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#ifdef _WIN32
#include "platform/windows/Win32.h"
#else
#include <cerrno>
#include <cstring>
#endif

namespace fs = std::filesystem;

namespace ostrake::test {

CTempDir::CTempDir() {
    // A fresh name: create_directory says false when the folder existed already.
    static std::mt19937_64 random{std::random_device{}()};
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    // Tries new names until one is created. After 100 failures m_path stays empty and the test is
    // marked failed, but the constructor still returns.
    for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
        const fs::path candidate = temporary / ("ostrake-test-" + std::to_string(random()));
        if (fs::create_directory(candidate, error) && !error) {
            m_path = candidate.generic_string();
        }
    }
    if (m_path.empty()) {
        ADD_FAILURE() << "cannot create a temporary folder";
    }
}

CTempDir::~CTempDir() {
    std::error_code error;
    // Folders a test made read-only must become writable again before they can be removed.
    for (auto it = fs::recursive_directory_iterator(m_path, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // The iterator enters a folder only when it advances, so the rights are added before its
        // contents are listed. Error codes are used because a destructor must not throw.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(m_path, error);
}

std::string CTempDir::operator/(const std::string& relative) const {
    return m_path + "/" + relative;
}

// A file that cannot be opened gives an empty string, just as an empty file does. Binary mode
// keeps CR LF unchanged.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(fs::u8path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    const fs::path parent = fs::u8path(path).parent_path();
    // A bare file name has no parent folder to create.
    if (!parent.empty()) {
        fs::create_directories(parent);
    }
    std::ofstream out(fs::u8path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) {
    return fs::exists(fs::u8path(path));
}

// Returns false where links cannot be made, as for Windows accounts without the privilege, so that
// a caller can skip its test.
bool MakeLink(const std::string& target, const std::string& link) {
    std::error_code error;
    fs::create_symlink(fs::u8path(target), fs::u8path(link), error);
    return !error && fs::is_symlink(fs::u8path(link), error);
}

#ifdef _WIN32
std::string NoSuchFileReason() {
    return ErrorText(ERROR_FILE_NOT_FOUND);
}
std::string NoSuchFolderReason() {
    return ErrorText(ERROR_PATH_NOT_FOUND);
}
std::string AlreadyExistsReason() {
    return ErrorText(ERROR_ALREADY_EXISTS);
}
#else
std::string NoSuchFileReason() {
    return std::strerror(ENOENT);
}
// POSIX reports a missing folder with the same code as a missing file; Windows has two.
std::string NoSuchFolderReason() {
    return std::strerror(ENOENT);
}
std::string AlreadyExistsReason() {
    return std::strerror(EEXIST);
}
#endif

// Paths are relative to root with forward slashes, and sorted because directory order is
// unspecified. Folders are left out, and a missing root gives an empty list.
std::vector<std::string> ListFilesRecursive(const std::string& root) {
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(fs::u8path(root), error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file()) {
            files.push_back(fs::relative(it->path(), fs::u8path(root)).generic_u8string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace ostrake::test
