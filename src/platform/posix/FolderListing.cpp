#include "platform/posix/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/posix/Fd.h"
#include "platform/posix/FdFiles.h"

namespace ostrake {

namespace {

class CPosixFolder : public CFolder {
public:
    explicit CPosixFolder(int fd) : m_fd(fd) {}
    COpened<CReadFile> OpenRead(const CFolderEntry& entry) override {
        if (entry.isDirectory) {
            return SystemFailure(EISDIR);
        }
        if (entry.isSpecial) {
            return CFileResult{FileFailure::Special, kSpecialFileReason};
        }
        // The listing said regular file: no second look at the type. Without blocking, and read
        // by position, anything else that stands there now reads as empty.
        const int fd = openat(m_fd.Get(), entry.name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return OpenFailure(m_fd.Get(), entry.name, errno);
        }
        return std::make_unique<CFdReadFile>(fd, -1);
    }

private:
    CFd m_fd;
};

}  // namespace

int OpenFolderAt(const std::string& path) {
    return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
}

CFileResult FolderOpenFailure(int error) {
    CFileResult failure = SystemFailure(error);
    if (error == ENOTDIR) {
        failure.failure = FileFailure::WrongType;
    }
    return failure;
}

// Read straight from the kernel's records: the directory stream of the C library would first
// look the folder up once more. A link, or an entry of a type the file system does not record,
// is looked at through the folder.
CFileResult ListOpenFolder(int folder, std::vector<CFolderEntry>& entries) {
    // The entries already there are written over: a caller that lists folder after folder into
    // one vector reuses the room of their names.
    std::size_t used = 0;
    alignas(8) char records[32 * 1024];
    while (true) {
        const ssize_t got = getdents64(folder, records, sizeof records);
        if (got < 0) {
            entries.clear();
            return SystemFailure(errno);
        }
        if (got == 0) {
            break;
        }
        // Room for exactly the records read: a guess too large costs more than it saves.
        std::size_t count = 0;
        for (std::size_t offset = 0; offset < static_cast<std::size_t>(got); ++count) {
            unsigned short length = 0;
            std::memcpy(&length, records + offset + offsetof(dirent64, d_reclen), sizeof length);
            offset += length;
        }
        if (entries.size() < used + count) {
            entries.reserve(used + count);
        }
        for (std::size_t offset = 0; offset < static_cast<std::size_t>(got);) {
            const char* record = records + offset;
            unsigned short length = 0;
            std::memcpy(&length, record + offsetof(dirent64, d_reclen), sizeof length);
            unsigned char type = static_cast<unsigned char>(record[offsetof(dirent64, d_type)]);
            const char* name = record + offsetof(dirent64, d_name);
            offset += length;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
                continue;
            }
            if (type == DT_UNKNOWN || type == DT_LNK) {
                struct stat info {};
                type = fstatat(folder, name, &info, 0) != 0 ? DT_UNKNOWN
                       : S_ISDIR(info.st_mode)              ? DT_DIR
                       : S_ISREG(info.st_mode)              ? DT_REG
                                                            : DT_FIFO;
            }
            if (used == entries.size()) {
                entries.emplace_back();
            }
            CFolderEntry& entry = entries[used++];
            entry.name.assign(name);
            entry.isDirectory = type == DT_DIR;
            entry.isSpecial =
                type == DT_FIFO || type == DT_CHR || type == DT_BLK || type == DT_SOCK;
        }
    }
    entries.resize(used);
    std::sort(entries.begin(), entries.end(),
              [](const CFolderEntry& a, const CFolderEntry& b) { return a.name < b.name; });
    return {};
}

std::unique_ptr<CFolder> MakePosixFolder(int fd) {
    return std::make_unique<CPosixFolder>(fd);
}

}  // namespace ostrake
