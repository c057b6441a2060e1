// CTexPartitionOutput: the page partition of a capture. It merges the used rectangles of one
// texture page in memory and records in the capture's CRegionFiles which region bitmaps the
// page ends with, so that each is written once when the level is done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "capture/PageMerge.h"
#include "capture/TexHandler.h"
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

// The region bitmaps of one level's capture: for every path the last thing the merges decided
// (write it from a page, or delete it), in the order the paths were first met. Write puts the
// decisions on disk: every bitmap once, and the replaced files only after every bitmap of their
// folder was written completely.
class CRegionFiles {
public:
    // failures must outlive this.
    explicit CRegionFiles(CFileFailures& failures) : m_failures(failures) {}

    // folder: the page folder the path lies in; a delete waits for that folder's bitmaps.
    // onDisk: the file was there when the level started (only such files are deleted).
    void RecordWrite(const std::string& path, const std::string& folder, bool onDisk,
                     const std::shared_ptr<const CBmpWriter>& page, const CBox& box);
    void RecordDelete(const std::string& path, const std::string& folder, bool onDisk);

    // Writes nothing into folder and deletes nothing there: it is a link, which leads out of
    // the capture root (the failure is the caller's to record).
    void RefuseFolder(const std::string& folder) { m_refused.insert(folder); }

    // Writes, then deletes, and forgets every decision (none in a refused folder). Failures are
    // recorded: a bitmap not written, a file that could not be deleted and is still there. Returns
    // how many bitmaps were written.
    std::size_t Write();

    CFileFailures& GetFailures() { return m_failures; }

private:
    struct CDecision {
        std::string path;
        std::string folder;
        bool onDisk = false;
        bool write = false;
        std::shared_ptr<const CBmpWriter> page;
        CBox box;
    };
    std::vector<CDecision> m_decisions;
    std::unordered_map<std::string, std::size_t> m_index;  // path -> decision
    std::set<std::string> m_refused;
    CFileFailures& m_failures;
};

class CTexPartitionOutput : public CTexPartition {
public:
    // files must outlive this; the page's bitmaps go there.
    CTexPartitionOutput(int format, int width, int height, CRegionFiles& files);

    // Merges the primitive's rectangle into the page's rectangles: walking from the newest to
    // the oldest with a box that grows by every element it overlaps, the elements the box did
    // not lie inside when met are replaced by one bitmap of the grown box; a box that overlaps
    // nothing is added; a box that lay inside everything it met changes nothing. The bitmap is
    // recorded to be written and the replaced files of the page folder to be deleted.
    // A rectangle reaching past the page is cut to the page first. Primitives without area on
    // the page, or drawn before StartPage, are dropped. Always returns false.
    bool AddPrimitive(int count, const TexVertex* vertices) override;
    // Nothing to do: the decisions are in the capture's CRegionFiles.
    void Finish() override {}

    // Starts the page: its folder from the pack model (created here, one level), the
    // rectangles the pack already supplies for it as the first elements, the palette and
    // width x height pixels, and "Complete.bmp" written in the folder.
    void StartPage(const CMappingFile& mapping, const Md5Digest& digest,
                   const std::uint32_t* palette, const std::uint8_t* pixels);
    // The same with the page folder and the known rectangles given (oldest first). A known
    // rectangle that does not lie on the page (a file name can say anything) is left out.
    void StartPage(const std::string& folder, const std::vector<CTexEntry>& entries,
                   const std::uint32_t* palette, const std::uint8_t* pixels);

    // The page's rectangles from newest to oldest.
    std::vector<CMergeElement> Elements() const { return m_merge.Elements(); }
    const std::string& GetPageFolder() const { return m_folder; }

private:
    // True when path is the element's own file: it lies directly in the page folder and its
    // name gives the element's rectangle. Borrowed files and link targets are not.
    bool IsOwnFile(const CMergeElement& element) const;

    CPageMerge m_merge;
    std::unordered_set<std::string> m_preloaded;  // the own files the page started with
    int m_format;
    int m_width;
    int m_height;
    std::string m_folder;
    std::shared_ptr<CBmpWriter> m_writer;
    CRegionFiles& m_files;
    bool m_bStarted = false;
};

}  // namespace ostrake
