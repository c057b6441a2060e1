// CMemoryReadFile: a file whose bytes were read already, read from memory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"

namespace ostrake {

class CMemoryReadFile : public CReadFile {
public:
    explicit CMemoryReadFile(std::vector<char> bytes) : m_bytes(std::move(bytes)) {}

    std::size_t Read(void* buffer, std::size_t size) override {
        const std::size_t left = m_position < m_bytes.size() ? m_bytes.size() - m_position : 0;
        const std::size_t count = std::min(size, left);
        if (count > 0) {
            std::memcpy(buffer, m_bytes.data() + m_position, count);
        }
        m_position += count;
        return count;
    }
    // As a file on disk: a position past the end can be reached, and reads nothing there.
    bool Seek(std::int64_t position) override {
        if (position < 0) {
            return false;
        }
        m_position = static_cast<std::size_t>(position);
        return true;
    }
    std::int64_t Tell() const override { return static_cast<std::int64_t>(m_position); }
    std::int64_t Size() const override { return static_cast<std::int64_t>(m_bytes.size()); }

private:
    std::vector<char> m_bytes;
    std::size_t m_position = 0;
};

}  // namespace ostrake
