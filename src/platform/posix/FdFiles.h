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
    bool Put(const char* bytes, std::size_t size) override;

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
    bool Close() override;

private:
    CFd m_fd;
    CFdWriter m_writer;
    bool m_closed = true;
};

// Opens a file below folder (a descriptor, or AT_FDCWD) for reading; null unless it is a
// regular file. Without blocking: a FIFO opens at once and is then refused.
std::unique_ptr<CReadFile> OpenReadAt(int folder, const std::string& path);

}  // namespace ostrake
