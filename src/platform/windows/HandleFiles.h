// Files read and written through Win32 handles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/BufferedReadFile.h"
#include "platform/FileSystem.h"
#include "platform/TextModeWriter.h"
#include "platform/windows/Win32.h"

namespace ostrake {

// A file read by position (ReadFile at an offset).
class CHandleReadFile : public CBufferedReadFile {
public:
    CHandleReadFile(HANDLE handle, std::int64_t size) : CBufferedReadFile(size), m_handle(handle) {}

protected:
    std::int64_t ReadSome(char* out, std::size_t size, std::int64_t position) override;
    std::int64_t QuerySize() const override;

private:
    CHandle m_handle;
};

// Buffered writing to a handle it does not own.
class CHandleWriter : public CTextModeWriter {
public:
    CHandleWriter(HANDLE handle, WriteMode mode) : CTextModeWriter(mode), m_handle(handle) {}

protected:
    CFileResult Put(const char* bytes, std::size_t size) override;

private:
    HANDLE m_handle;
};

class CHandleWriteFile : public CWriteFile {
public:
    CHandleWriteFile(HANDLE handle, WriteMode mode) : m_handle(handle), m_writer(handle, mode) {}
    ~CHandleWriteFile() override { Close(); }

    bool Write(const void* data, std::size_t size) override {
        return m_handle.IsOpen() && m_writer.Write(data, size);
    }
    CFileResult Close() override;

private:
    CHandle m_handle;
    CHandleWriter m_writer;
    CFileResult m_closed;  // the failure of the close, if any
};

// Opens path for reading when it is a regular file on a disk; fails otherwise: a folder
// (WrongType), a device such as CON or NUL or a pipe (Special), or the system's refusal.
COpened<CReadFile> OpenReadHandle(const std::wstring& path);

}  // namespace ostrake
