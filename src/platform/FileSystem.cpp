#include "platform/FileSystem.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace ostrake {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

class CStdReadFile : public CReadFile {
public:
    explicit CStdReadFile(FilePtr file) : m_file(std::move(file)) {
        struct stat info {};
        if (fstat(fileno(m_file.get()), &info) == 0 && S_ISREG(info.st_mode)) {
            m_size = static_cast<std::int64_t>(info.st_size);
        }
    }
    std::size_t Read(void* buffer, std::size_t size) override {
        return size == 0 ? 0 : std::fread(buffer, 1, size, m_file.get());
    }
    bool Seek(std::int64_t position) override {
        if (position < 0) {
            return false;
        }
        return fseeko(m_file.get(), static_cast<off_t>(position), SEEK_SET) == 0;
    }
    std::int64_t Tell() const override { return static_cast<std::int64_t>(ftello(m_file.get())); }
    std::int64_t Size() const override { return m_size; }

private:
    FilePtr m_file;
    std::int64_t m_size = -1;
};

class CStdWriteFile : public CWriteFile {
public:
    CStdWriteFile(FilePtr file, WriteMode mode) : m_file(std::move(file)), m_mode(mode) {}
    ~CStdWriteFile() override { Close(); }

    bool Write(const void* data, std::size_t size) override {
        if (!m_file) {
            return false;
        }
        const char* bytes = static_cast<const char*>(data);
        if (m_mode == WriteMode::Binary) {
            return Put(bytes, size);
        }
        std::size_t start = 0;
        for (std::size_t i = 0; i < size; ++i) {
            if (bytes[i] == '\n') {
                if (!Put(bytes + start, i - start) || !Put("\r\n", 2)) {
                    return false;
                }
                start = i + 1;
            }
        }
        return Put(bytes + start, size - start);
    }

    bool Close() override {
        if (!m_file) {
            return m_ok;
        }
        std::FILE* file = m_file.release();
        if (std::fclose(file) != 0) {
            m_ok = false;
        }
        return m_ok;
    }

private:
    bool Put(const char* bytes, std::size_t size) {
        if (size != 0 && std::fwrite(bytes, 1, size, m_file.get()) != size) {
            m_ok = false;
        }
        return m_ok;
    }

    FilePtr m_file;
    WriteMode m_mode;
    bool m_ok = true;
};

class CPosixFileSystem : public CFileSystem {
public:
    std::unique_ptr<CReadFile> OpenRead(const std::string& path) override {
        FilePtr file(std::fopen(path.c_str(), "rb"));
        if (!file) {
            return nullptr;
        }
        return std::make_unique<CStdReadFile>(std::move(file));
    }

    std::unique_ptr<CWriteFile> OpenWrite(const std::string& path, WriteMode mode) override {
        if (path.empty() || IsFolder(path)) {
            return nullptr;
        }
        FilePtr file(std::fopen(path.c_str(), "wb"));
        if (!file) {
            return nullptr;
        }
        return std::make_unique<CStdWriteFile>(std::move(file), mode);
    }

    bool CreateFolder(const std::string& path) override {
        return !path.empty() && mkdir(path.c_str(), 0777) == 0;
    }

    bool IsFolder(const std::string& path) override {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    bool DeleteFile(const std::string& path) override {
        if (IsFolder(path)) {
            return false;
        }
        return unlink(path.c_str()) == 0;
    }

    bool RenameFile(const std::string& from, const std::string& to) override {
        return std::rename(from.c_str(), to.c_str()) == 0;
    }

    bool ListFolder(const std::string& path, std::vector<CFolderEntry>& entries) override {
        entries.clear();
        std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), &closedir);
        if (!dir) {
            return false;
        }
        const std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
        while (const dirent* item = readdir(dir.get())) {
            const std::string name = item->d_name;
            if (name == "." || name == "..") {
                continue;
            }
            CFolderEntry entry;
            entry.name = name;
            if (item->d_type == DT_DIR) {
                entry.isDirectory = true;
            } else if (item->d_type == DT_UNKNOWN || item->d_type == DT_LNK) {
                entry.isDirectory = IsFolder(prefix + name);
            }
            entries.push_back(std::move(entry));
        }
        std::sort(entries.begin(), entries.end(),
                  [](const CFolderEntry& a, const CFolderEntry& b) { return a.name < b.name; });
        return true;
    }

    bool IsSameFile(const std::string& a, const std::string& b) override {
        struct stat infoA {};
        struct stat infoB {};
        return stat(a.c_str(), &infoA) == 0 && stat(b.c_str(), &infoB) == 0 &&
               infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
    }
};

CFileSystem* g_pCurrent = nullptr;

}  // namespace

CFileSystem& GetRealFileSystem() {
    static CPosixFileSystem real;
    return real;
}

CFileSystem& GetFileSystem() {
    return g_pCurrent ? *g_pCurrent : GetRealFileSystem();
}

CScopedFileSystem::CScopedFileSystem(CFileSystem& fileSystem) : m_pPrevious(g_pCurrent) {
    g_pCurrent = &fileSystem;
}

CScopedFileSystem::~CScopedFileSystem() {
    g_pCurrent = m_pPrevious;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, WriteMode mode) {
    std::unique_ptr<CWriteFile> file = GetFileSystem().OpenWrite(path, mode);
    if (!file) {
        return false;
    }
    const bool written = file->Write(bytes);
    return file->Close() && written;
}

}  // namespace ostrake
