#include "platform/BufferedReadFile.h"

#include <algorithm>
#include <cstring>

namespace ostrake {

namespace {

constexpr std::size_t kFirstFill = 16 * 1024;   // a small image in one read, a magic test cheap
constexpr std::size_t kLaterFill = 256 * 1024;  // the rest of a larger file in few reads

}  // namespace

std::size_t CBufferedReadFile::Read(void* buffer, std::size_t size) {
    char* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        if (m_position >= m_bufferStart &&
            m_position < m_bufferStart + static_cast<std::int64_t>(m_buffer.size())) {
            const std::size_t offset = static_cast<std::size_t>(m_position - m_bufferStart);
            const std::size_t count = std::min(size - done, m_buffer.size() - offset);
            std::memcpy(out + done, m_buffer.data() + offset, count);
            done += count;
            m_position += static_cast<std::int64_t>(count);
            continue;
        }
        if (m_size >= 0 && m_position >= m_size) {
            break;
        }
        // A read at least as large as the fill it would make goes straight to the caller.
        const std::size_t wanted = size - done;
        if (wanted >= (m_fills == 0 ? kFirstFill : kLaterFill)) {
            const std::size_t got = ReadAt(out + done, wanted, m_position);
            done += got;
            m_position += static_cast<std::int64_t>(got);
            break;
        }
        if (!Fill()) {
            break;
        }
    }
    return done;
}

bool CBufferedReadFile::Seek(std::int64_t position) {
    if (position < 0) {
        return false;
    }
    m_position = position;
    return true;
}

std::int64_t CBufferedReadFile::Size() const {
    if (m_size < 0) {
        m_size = QuerySize();
    }
    return m_size;
}

std::size_t CBufferedReadFile::ReadAt(char* out, std::size_t size, std::int64_t position) {
    std::size_t done = 0;
    while (done < size) {
        const std::int64_t got =
            ReadSome(out + done, size - done, position + static_cast<std::int64_t>(done));
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
        // The end, known or (size unknown) a read that stopped short, which a regular file
        // does only there: no further call to learn it.
        if (m_size >= 0 ? position + static_cast<std::int64_t>(done) >= m_size : done < size) {
            break;
        }
    }
    return done;
}

bool CBufferedReadFile::Fill() {
    std::size_t fill = m_fills++ == 0 ? kFirstFill : kLaterFill;
    if (m_size >= 0) {
        fill = std::min<std::size_t>(fill, static_cast<std::size_t>(m_size - m_position));
    }
    m_bufferStart = m_position;
    if (m_size < 0 && fill == kFirstFill) {
        // Most files of unknown size are far smaller than a fill: the buffer takes what came.
        char first[kFirstFill];
        m_buffer.assign(first, first + ReadAt(first, fill, m_position));
    } else {
        m_buffer.resize(fill);
        m_buffer.resize(ReadAt(m_buffer.data(), fill, m_position));
    }
    if (m_size < 0 && m_buffer.size() < fill) {
        m_size = m_position + static_cast<std::int64_t>(m_buffer.size());
    }
    return !m_buffer.empty();
}

}  // namespace ostrake
