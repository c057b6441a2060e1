#include "platform/LineReader.h"

namespace ostrake {

CLineReader::CLineReader(std::unique_ptr<CReadFile> file)
    : m_file(std::move(file)), m_buffer(64 * 1024), m_eof(!m_file) {}

std::unique_ptr<CLineReader> CLineReader::Open(const std::string& path) {
    std::unique_ptr<CReadFile> file = GetFileSystem().OpenRead(path);
    if (!file) {
        return nullptr;
    }
    return std::make_unique<CLineReader>(std::move(file));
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

int CLineReader::Get() {
    const int c = Peek();
    if (c >= 0) {
        ++m_pos;
    }
    return c;
}

bool CLineReader::ReadLine(std::string& line) {
    line.clear();
    bool read = false;
    while (line.size() < kMaxRead) {
        int c = Get();
        if (c < 0) {
            break;
        }
        if (c == '\r' && Peek() == '\n') {
            c = Get();  // text mode: CR LF reads as one "\n"
        }
        read = true;
        line += static_cast<char>(c);
        if (c == '\n') {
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
