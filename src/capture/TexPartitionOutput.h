// CTexPartitionOutput: the page partition of a capture. It keeps the used rectangles of one
// texture page in a rectangle set, merges overlapping ones, and writes every rectangle as a
// region bitmap of the page the moment the set changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "capture/TexHandler.h"
#include "capture/TexSet.h"
#include "image/BmpWriter.h"
#include "pack/MappingFile.h"

namespace ostrake {

// The files and folders a capture could not write (or replaced files it could not delete):
// how many, and the first one, for the closing message.
class CFileFailures {
public:
    void Record(const std::string& path) {
        if (m_count++ == 0) {
            m_first = path;
        }
    }
    std::size_t Count() const { return m_count; }
    const std::string& First() const { return m_first; }

private:
    std::size_t m_count = 0;
    std::string m_first;
};

// Creates one folder level. True when the folder exists afterwards (made now or before).
bool CreateFolderLevel(const std::string& path);

class CTexPartitionOutput : public CTexPartition {
public:
    using TexSetOutput = CTexSet<CTexElement, CTexElementFactory>;

    // Failures to write or delete files are recorded in failures, which must outlive this.
    CTexPartitionOutput(int format, int width, int height, CFileFailures& failures);

    // Merges the primitive's rectangle into the page's set: walking from the newest element to
    // the oldest with a box that grows by every element it overlaps, the elements the box did
    // not lie inside when met are replaced by one bitmap of the grown box; a box that overlaps
    // nothing is added; a box that lay inside everything it met changes nothing. The replaced
    // files are deleted only once the new bitmap was written completely. Primitives without
    // area, or drawn before StartPage, are dropped. Always returns false.
    bool AddPrimitive(int count, const TexVertex* vertices) override;
    // Nothing to do: every file is written as it happens.
    void Finish() override {}

    // Starts the page: its folder from the pack model (created here, one level), the
    // rectangles the pack already supplies for it as the set's first elements, the palette
    // and width x height pixels, and "Complete.bmp" written in the folder.
    void StartPage(const CMappingFile& mapping, const Md5Digest& digest,
                   const std::uint32_t* palette, const std::uint8_t* pixels);
    // The same with the page folder and the known rectangles given (oldest first).
    void StartPage(const std::string& folder, const std::vector<CTexEntry>& entries,
                   const std::uint32_t* palette, const std::uint8_t* pixels);

    const TexSetOutput& GetSet() const { return m_set; }

private:
    // Writes and inserts box; false (and recorded) when its bitmap could not be written.
    bool Add(const CBox& box);

    TexSetOutput m_set;
    CBmpWriter m_writer;
    CFileFailures& m_failures;
    bool m_bStarted = false;
};

}  // namespace ostrake
