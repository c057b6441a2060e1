// CTextModeWriter: buffered writing, text mode turning "\n" into "\r\n" as the home platform's
// text mode writes it. The platform hands the blocks to the system.
#pragma once

#include <cstddef>
#include <string>

#include "platform/FileSystem.h"

namespace ostrake {

class CTextModeWriter {
public:
    explicit CTextModeWriter(WriteMode mode);
    virtual ~CTextModeWriter() = default;
    CTextModeWriter(const CTextModeWriter&) = delete;
    CTextModeWriter& operator=(const CTextModeWriter&) = delete;

    // False once anything could not be written.
    bool Write(const void* data, std::size_t size);
    bool Flush();
    bool IsOk() const { return static_cast<bool>(m_result); }
    // The first failure of the system's writes; success while there was none.
    const CFileResult& Result() const { return m_result; }

protected:
    // Writes all size bytes to the system; the system's failure when any could not be written.
    virtual CFileResult Put(const char* bytes, std::size_t size) = 0;

private:
    bool PutChecked(const char* bytes, std::size_t size);

    WriteMode m_mode;
    std::string m_buffer;
    CFileResult m_result;
};

}  // namespace ostrake
