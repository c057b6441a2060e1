#include "platform/LineReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ostrake {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;

// Room for the rest of a small file and its end in one read, else a fixed buffer: many files
// read this way (link files) are a line long.
std::size_t BufferSize(const CReadFile* file) {
    const std::int64_t rest = file ? file->Size() - file->Tell() : -1;
    return rest >= 0 && rest < static_cast<std::int64_t>(kBufferSize)
               ? static_cast<std::size_t>(rest) + 1
               : kBufferSize;
}

}  // namespace

CLineReader::CLineReader(std::unique_ptr<CReadFile> file)
    : m_file(std::move(file)), m_buffer(BufferSize(m_file.get())), m_eof(!m_file) {}

COpened<CLineReader> CLineReader::Open(const std::string& path) {
    COpened<CReadFile> opened = GetFileSystem().OpenRead(path);
    if (!opened) {
        return opened.result;
    }
    return std::make_unique<CLineReader>(std::move(opened.file));
}

bool CLineReader::Fill() {
    if (m_eof) {
        return false;
    }
    m_pos = 0;
    m_end = m_file->Read(m_buffer.data(), m_buffer.size());
    if (m_end == 0) {
        m_eof = true;
        return false;
    }
    return true;
}

int CLineReader::Peek() {
    if (m_pos == m_end && !Fill()) {
        return -1;
    }
    return static_cast<unsigned char>(m_buffer[m_pos]);
}

bool CLineReader::ReadLine(std::string& line) {
    line.clear();
    bool read = false;
    while (line.size() < kMaxRead) {
        if (m_pos == m_end && !Fill()) {
            break;
        }
        read = true;
        // The rest of the piece up to its line end, as far as the buffer holds it.
        const char* start = m_buffer.data() + m_pos;
        const std::size_t room = std::min(kMaxRead - line.size(), m_end - m_pos);
        const auto* lineEnd = static_cast<const char*>(std::memchr(start, '\n', room));
        const std::size_t taken = lineEnd != nullptr ? lineEnd - start + 1 : room;
        m_pos += taken;
        if (lineEnd != nullptr) {
            // Text mode: CR LF reads as one "\n".
            const bool crlf = taken >= 2 && start[taken - 2] == '\r';
            line.append(start, crlf ? taken - 2 : taken - 1);
            line += '\n';
            break;
        }
        line.append(start, taken);
        // A CR that ends what was taken may be the first half of a line end still to come.
        if (line.back() == '\r' && Peek() == '\n') {
            ++m_pos;
            line.back() = '\n';
            break;
        }
    }
    // The piece is a C string: whatever follows a NUL byte in it is not part of the line.
    const std::size_t nul = line.find('\0');
    if (nul != std::string::npos) {
        line.resize(nul);
    }
    return read;
}

}  // namespace ostrake
