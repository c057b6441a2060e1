// Reads a text file line by line as the home platform's fgets into a 257-character buffer
// does in text mode: CR LF counts as one line end, and each read yields at most 256
// characters, the rest of a longer line coming as the next read. A NUL byte ends the text of
// the piece it is read in, as it ends a C string.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace ostrake {

class CLineReader {
public:
    static constexpr std::size_t kMaxRead = 256;

    // Takes over an open file (null gives a reader that is at its end at once).
    explicit CLineReader(std::unique_ptr<CReadFile> file);

    // Opens the path through the file system in use; fails when it cannot be opened.
    static COpened<CLineReader> Open(const std::string& path);

    // Reads the next piece into line: at most 256 characters, ending with "\n" when the line
    // end was reached within them, cut at its first NUL byte (the line may then be empty and
    // lack its "\n"). False at the end of the file (line is then empty).
    bool ReadLine(std::string& line);

private:
    bool Fill();
    int Peek();

    std::unique_ptr<CReadFile> m_file;
    std::vector<char> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    bool m_eof = false;
};

}  // namespace ostrake
