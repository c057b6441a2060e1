// CTexPartitionOutput: the page partition of a capture. It merges the used rectangles of one
// texture page in memory and records in the capture's CRegionFiles which region bitmaps the
// page ends with, so that each is written once when the level is done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "capture/PageMerge.h"
#include "capture/RegionFiles.h"
#include "capture/TexHandler.h"
#include "image/BmpWriter.h"
#include "pack/MappingFile.h"

namespace ostrake {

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

    // Starts the page: its folder from the pack model (made here, one level, by the capture's
    // CRegionFiles), the rectangles the pack already supplies for it as the first elements, the
    // palette and width x height pixels, and "Complete.bmp" written in the folder.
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
    // The path of the region bitmap for box in the page folder, written into path.
    void BitmapPath(const CBox& box, std::string& path) const;

    CPageMerge m_merge;
    std::unordered_set<std::string> m_preloaded;  // the own files the page started with
    int m_format;
    int m_width;
    int m_height;
    std::string m_folder;
    std::string m_path;  // the last bitmap's path, its room used again
    std::shared_ptr<CBmpWriter> m_writer;
    CRegionFiles& m_files;
    bool m_bStarted = false;
};

}  // namespace ostrake
