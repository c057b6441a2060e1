/*
 * Collects output in a buffer and hands it to the derived class's Put in large blocks. In text
 * mode Write expands line ends on the way into the buffer. Bytes still buffered reach Put only
 * through Flush, so a writer must be flushed after its last Write, and the outcome read after
 * that.
 */
#include "platform/TextModeWriter.h"

#include <cstring>

namespace ostrake {

namespace {

constexpr std::size_t kWriteBuffer = 64 * 1024;

}  // namespace

CTextModeWriter::CTextModeWriter(WriteMode mode) : m_mode(mode) {
    m_buffer.reserve(kWriteBuffer);
}

bool CTextModeWriter::Write(const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    if (m_mode == WriteMode::Binary) {
        if (m_buffer.size() + size > kWriteBuffer) {
            // The buffered bytes go out first to keep the order; a block of kWriteBuffer or more
            // then skips the buffer.
            Flush();
            if (size >= kWriteBuffer) {
                return PutChecked(bytes, size);
            }
        }
        m_buffer.append(bytes, size);
        return IsOk();
    }
    // A line at a time: the text up to its "\n", then "\r\n".
    while (size > 0) {
        const char* end = static_cast<const char*>(std::memchr(bytes, '\n', size));
        const std::size_t run = end ? static_cast<std::size_t>(end - bytes) : size;
        m_buffer.append(bytes, run);
        if (end) {
            m_buffer += "\r\n";
        }
        const std::size_t used = end ? run + 1 : run;
        bytes += used;
        size -= used;
        if (m_buffer.size() >= kWriteBuffer) {
            Flush();
        }
    }
    return IsOk();
}

bool CTextModeWriter::Flush() {
    if (!m_buffer.empty()) {
        PutChecked(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
    }
    return IsOk();
}

bool CTextModeWriter::PutChecked(const char* bytes, std::size_t size) {
    // After a failure nothing more is put, so m_result keeps the first one.
    if (m_result && size > 0) {
        m_result = Put(bytes, size);
    }
    return IsOk();
}

}  // namespace ostrake
