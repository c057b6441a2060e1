// What the floor programs of the benchmarks share: whole-file reads and writes and a walk of a
// folder tree with plain POSIX calls. A floor does only the work no implementation of an
// operation can avoid, so bench/run can show how far above it the program is.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace ostrake::floors {

[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "floor: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

// Appends the whole file to bytes; exits on failure.
inline void ReadAll(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Fail(path);
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            Fail(path);
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
}

// Creates or truncates the file and writes bytes to it; exits on failure.
inline void WriteAll(const std::string& path, const char* data, std::size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Fail(path);
    }
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0) {
            Fail(path);
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    ::close(fd);
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
    WriteAll(path, bytes.data(), bytes.size());
}

// Calls visit(path, isFolder) for every entry below folder, depth first, folders before their
// contents; paths are folder + "/" + the names on the way.
template <class Visit>
void Walk(const std::string& folder, Visit&& visit) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        Fail(folder);
    }
    std::vector<std::string> subfolders;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        std::string path = folder + "/" + name;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            isFolder = ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        visit(path, isFolder);
        if (isFolder) {
            subfolders.push_back(std::move(path));
        }
    }
    ::closedir(dir);
    for (const std::string& subfolder : subfolders) {
        Walk(subfolder, visit);
    }
}

// The text files directly in a pack folder (its mapping and equivalence files), which any reader
// of the pack reads whole: their bytes in texts, and the lines that name a rectangle of a page
// (a backslash in them) in entries, sorted, as a reader needs them to tell the rectangles
// each page borrows.
inline void ReadPackTexts(const std::string& folder, std::string& texts,
                          std::vector<std::string_view>& entries) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        Fail(folder);
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_type == DT_REG) {
            ReadAll(folder + "/" + entry->d_name, texts);
            texts += '\n';
        }
    }
    ::closedir(dir);
    const std::string_view all(texts);
    for (std::size_t start = 0; start < all.size();) {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos) {
            end = all.size();
        }
        const std::string_view line = all.substr(start, end - start);
        if (line.find('\\') != std::string_view::npos) {
            entries.push_back(line);
        }
        start = end + 1;
    }
    std::sort(entries.begin(), entries.end());
}

}  // namespace ostrake::floors
