// CRegionFiles: the region bitmaps one level's capture ends with, written once when the level is
// done, and CFileFailures, the files a capture could not write.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "box/Box.h"
#include "image/BmpWriter.h"
#include "platform/FileSystem.h"

namespace ostrake {

// The files and folders a capture could not write (or replaced files it could not delete):
// how many, and the first one with the reason, for the closing message.
class CFileFailures {
public:
    void Record(const std::string& path, const std::string& reason) {
        if (m_count++ == 0) {
            m_first = path;
            m_firstReason = reason;
        }
    }
    std::size_t Count() const { return m_count; }
    const std::string& First() const { return m_first; }
    const std::string& FirstReason() const { return m_firstReason; }

private:
    std::size_t m_count = 0;
    std::string m_first;
    std::string m_firstReason;
};

// The region bitmaps of one level's capture: for every path the last thing the merges decided
// (write it from a page, or delete it), in the order the paths were first met. Write puts the
// decisions on disk: every bitmap once, and the replaced files only after every bitmap of their
// folder was written completely.
//
// A page folder the level makes is made under a hidden name beside it and named only when the
// level's files are written, so that a kill leaves no half-written bitmap in a page folder (the
// next run removes the hidden folder). Its files go straight to their names in the hidden one.
// Should a folder of that name appear meanwhile, the files are moved into it instead. Paths are
// always given as they will be once named.
class CRegionFiles {
public:
    // failures must outlive this.
    explicit CRegionFiles(CFileFailures& failures) : m_failures(failures) {}
    // Names the page folders Write has not named (a level cancelled or failed before it), so
    // that what the level did write is kept.
    ~CRegionFiles();
    CRegionFiles(const CRegionFiles&) = delete;
    CRegionFiles& operator=(const CRegionFiles&) = delete;

    // Makes folder, one level, for a page the level starts; success when it is there (made now
    // or before). The failure, with the reason of the folder's own creation, is the caller's to
    // record.
    CFileResult MakePageFolder(const std::string& folder);
    // Writes region of page (the whole page when null) to path, a file of the page folder
    // folder. target tells what the caller knows of the file; see CBmpWriter::Write.
    CFileResult WriteBitmap(const CBmpWriter& page, const std::string& folder,
                            const std::string& path, const CBox* region, PendingTarget target);

    // folder: the page folder the path lies in; a delete waits for that folder's bitmaps.
    // onDisk: the file was there when the level started (only such files are deleted).
    void RecordWrite(const std::string& path, const std::string& folder, bool onDisk,
                     const std::shared_ptr<const CBmpWriter>& page, const CBox& box);
    void RecordDelete(const std::string& path, const std::string& folder, bool onDisk);

    // Writes nothing into folder and deletes nothing there: it is a link, which leads out of
    // the capture root (the failure is the caller's to record).
    void RefuseFolder(const std::string& folder) { m_refused.insert(folder); }

    // Writes, then deletes, and forgets every decision (none in a refused folder), then names the
    // page folders made since the last Write. Failures are recorded: a bitmap not written, a file
    // that could not be deleted and is still there, a folder that could not be named (its files
    // are then removed). Returns how many bitmaps were written.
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
    // Where a page folder made since the last Write lies until it is named.
    struct CUnnamed {
        std::string place;
        // place is the folder's own hidden twin, renamed to it; else the folder lies in the twin
        // of an enclosing page folder and is named with it.
        bool twin = false;
    };
    // Names the page folders made since the last Write; failures recorded when record is set.
    void NameFolders(bool record);
    // Moves what twin holds into folder, which appeared under the name while the level was
    // captured: its files replace those of the same names, as a write into folder would have.
    void MergeInto(const std::string& twin, const std::string& folder, bool record);

    std::map<std::string, CUnnamed> m_unnamed;  // page folder -> where it lies
    std::string m_path;                         // a path in a hidden folder, its room used again
    std::vector<CDecision> m_decisions;
    std::unordered_map<std::string, std::size_t> m_index;  // path -> decision
    std::set<std::string> m_refused;
    CFileFailures& m_failures;
};

}  // namespace ostrake
