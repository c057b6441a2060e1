// CBufferedReadFile: a file read by position through a buffer, so that the many small reads and
// seeks of the readers cost no system call within it. The system's reads come from the platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/FileSystem.h"

namespace ostrake {

class CBufferedReadFile : public CReadFile {
public:
    // size: the file's size, or -1 when not known; it is then asked for only when needed, and a
    // read that stops short of what was asked is the end.
    explicit CBufferedReadFile(std::int64_t size) : m_size(size) {}

    std::size_t Read(void* buffer, std::size_t size) override;
    bool Seek(std::int64_t position) override;
    std::int64_t Tell() const override { return m_position; }
    std::int64_t Size() const override;

protected:
    // One read of the system at position: the count read, 0 at the end, negative on an error.
    virtual std::int64_t ReadSome(char* out, std::size_t size, std::int64_t position) = 0;
    // The size of a regular file as the system knows it, or -1.
    virtual std::int64_t QuerySize() const = 0;

private:
    // Reads up to size bytes at position, as many as there are; 0 at the end or on error.
    std::size_t ReadAt(char* out, std::size_t size, std::int64_t position);
    bool Fill();

    mutable std::int64_t m_size;
    std::int64_t m_position = 0;
    std::vector<char> m_buffer;
    std::int64_t m_bufferStart = 0;
    int m_fills = 0;
};

}  // namespace ostrake
