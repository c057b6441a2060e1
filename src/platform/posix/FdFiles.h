// Files read and written through POSIX descriptors.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/BufferedReadFile.h"
#include "platform/FileSystem.h"
#include "platform/TextModeWriter.h"
#include "platform/posix/Fd.h"

namespace ostrake {

// The failure of a system call that set error (an errno value), with the system's text for it.
CFileResult SystemFailure(int error);

// A regular file read through pread on its own position.
class CFdReadFile : public CBufferedReadFile {
public:
    CFdReadFile(int fd, std::int64_t size) : CBufferedReadFile(size), m_fd(fd) {}

protected:
    std::int64_t ReadSome(char* out, std::size_t size, std::int64_t position) override;
    std::int64_t QuerySize() const override;

private:
    CFd m_fd;
};

// Buffered writing to a descriptor it does not own. A descriptor opened without blocking (a
// FIFO) is waited on when full rather than failed.
class CFdWriter : public CTextModeWriter {
public:
    CFdWriter(int fd, WriteMode mode) : CTextModeWriter(mode), m_fd(fd) {}

protected:
    CFileResult Put(const char* bytes, std::size_t size) override;

private:
    int m_fd;
};

class CFdWriteFile : public CWriteFile {
public:
    CFdWriteFile(int fd, WriteMode mode) : m_fd(fd), m_writer(fd, mode) {}
    ~CFdWriteFile() override { Close(); }

    bool Write(const void* data, std::size_t size) override {
        return m_fd.IsOpen() && m_writer.Write(data, size);
    }
    CFileResult Close() override;

private:
    CFd m_fd;
    CFdWriter m_writer;
    CFileResult m_closed;  // the failure of the close, if any
};

// Opens a file below folder (a descriptor, or AT_FDCWD) for reading; fails unless it is a
// regular file. Without blocking: a FIFO opens at once and is then refused.
COpened<CReadFile> OpenReadAt(int folder, const std::string& path);

// The failure of an open of path for writing that failed with error: a FIFO that no process
// reads says so, rather than the system's "No such device or address".
CFileResult WriteOpenFailure(const std::string& path, int error);

// The failure of an open of path below folder that failed with error: Special when a device,
// FIFO or socket stands there (whatever refused it), else the error's own.
CFileResult OpenFailure(int folder, const std::string& path, int error);

}  // namespace ostrake
