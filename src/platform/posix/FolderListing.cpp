#include "platform/posix/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/MemoryReadFile.h"
#include "platform/posix/Fd.h"
#include "platform/posix/FdFiles.h"
#include "platform/posix/ReadAhead.h"

namespace ostrake {

namespace {

class CPosixFolder : public CFolder {
public:
    explicit CPosixFolder(int fd) : m_fd(fd) {}
    ~CPosixFolder() override {
        if (m_batch != 0) {
            EndReadAhead(m_batch);
        }
    }

    COpened<CReadFile> OpenRead(const CFolderEntry& entry) override {
        if (entry.isDirectory) {
            return SystemFailure(EISDIR);
        }
        if (entry.isSpecial) {
            return CFileResult{FileFailure::Special, kSpecialFileReason};
        }
        if (std::unique_ptr<CReadFile> read = TakeReadAhead(entry.name)) {
            return read;
        }
        // The listing said regular file: no second look at the type. Without blocking, and read
        // by position, anything else that stands there now reads as empty.
        const int fd = openat(m_fd.Get(), entry.name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return OpenFailure(m_fd.Get(), entry.name, errno);
        }
        return std::make_unique<CFdReadFile>(fd, -1);
    }

    void ExpectReads(const std::vector<std::string_view>& names) override {
        m_names.clear();
        m_starts.clear();
        m_starts.reserve(names.size());
        for (const std::string_view name : names) {
            m_starts.push_back(m_names.size());
            m_names.append(name);
            m_names.push_back('\0');  // each name a C string for the system
        }
        m_sorted = std::is_sorted(names.begin(), names.end());
        m_next = 0;
        m_batchCount = 0;
    }

private:
    const char* ExpectedName(std::size_t index) const { return m_names.data() + m_starts[index]; }

    // The position of name among the expected files, or npos.
    std::size_t FindExpected(const std::string& name) const {
        if (m_next < m_starts.size() && name == ExpectedName(m_next)) {
            return m_next;  // the usual case: the files opened in the order said
        }
        if (!m_sorted) {
            return std::string::npos;
        }
        const auto it =
            std::lower_bound(m_starts.begin(), m_starts.end(), name,
                             [this](std::size_t start, const std::string& wanted) {
                                 return std::strcmp(m_names.data() + start, wanted.c_str()) < 0;
                             });
        return it != m_starts.end() && name == m_names.data() + *it
                   ? static_cast<std::size_t>(it - m_starts.begin())
                   : std::string::npos;
    }

    // The file's bytes, read with the batch that holds it (read now, from it onwards, unless the
    // thread's last batch is that one); null when it was not read whole that way, for any reason:
    // the file is then opened as usual, and a failure told as usual.
    std::unique_ptr<CReadFile> TakeReadAhead(const std::string& name) {
        const std::size_t index = FindExpected(name);
        if (index == std::string::npos) {
            return nullptr;
        }
        m_next = index + 1;
        if (m_batch == 0 || m_batch != CurrentReadAheadBatch() || index < m_batchFirst ||
            index >= m_batchFirst + m_batchCount) {
            const std::size_t count = std::min(kReadAheadFiles, m_starts.size() - index);
            const char* names[kReadAheadFiles];
            for (std::size_t i = 0; i < count; ++i) {
                names[i] = ExpectedName(index + i);
            }
            m_batch = ReadAheadFiles(m_fd.Get(), names, count, m_batchFiles);
            if (m_batch == 0) {
                m_starts.clear();  // this thread cannot read in batches: expect nothing more
                return nullptr;
            }
            m_batchFirst = index;
            m_batchCount = count;
        }
        const CReadAheadFile& read = m_batchFiles[index - m_batchFirst];
        if (read.result < 0 || read.result >= static_cast<std::int64_t>(kReadAheadBytes)) {
            return nullptr;
        }
        return std::make_unique<CMemoryReadFile>(
            std::vector<char>(read.bytes, read.bytes + read.result));
    }

    CFd m_fd;
    // The files expected, in their order: their names one after the other, each ended by a
    // zero, and where each starts.
    std::string m_names;
    std::vector<std::size_t> m_starts;
    bool m_sorted = false;
    std::size_t m_next = 0;  // the expected file that should come next
    // The batch read last, of the expected files from m_batchFirst on.
    std::uint64_t m_batch = 0;
    std::size_t m_batchFirst = 0;
    std::size_t m_batchCount = 0;
    CReadAheadFile m_batchFiles[kReadAheadFiles];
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
