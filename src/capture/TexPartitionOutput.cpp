#include "capture/TexPartitionOutput.h"

#include <algorithm>

#include "platform/FileSystem.h"
#include "platform/Path.h"

namespace ostrake {

CTexPartitionOutput::CTexPartitionOutput(int format, int width, int height, CRegionFiles& files)
    : m_format(format),
      m_width(width),
      m_height(height),
      m_writer(std::make_shared<CBmpWriter>(format, width, height)),
      m_files(files) {}

void CTexPartitionOutput::StartPage(const CMappingFile& mapping, const Md5Digest& digest,
                                    const std::uint32_t* palette, const std::uint8_t* pixels) {
    const std::string folder = mapping.GetPageFolder(digest);
    StartPage(folder, mapping.FindTextures(digest), palette, pixels);
}

void CTexPartitionOutput::StartPage(const std::string& folder,
                                    const std::vector<CTexEntry>& entries,
                                    const std::uint32_t* palette, const std::uint8_t* pixels) {
    CFileFailures& failures = m_files.GetFailures();
    // A page folder that is a link would have the capture write, and delete, wherever it leads.
    const bool linked = GetFileSystem().IsLink(folder);
    if (linked) {
        m_files.RefuseFolder(folder);
        failures.Record(folder, kSymbolicLinkReason);
    } else if (const CFileResult made = m_files.MakePageFolder(folder); !made) {
        failures.Record(folder, made.reason);
    }
    m_folder = folder;
    const CBox page(0, m_width, 0, m_height);
    for (const CTexEntry& entry : entries) {
        // A name such as (0--20000)(0--20000).bmp would otherwise make a bitmap of 400 MB.
        if (entry.box.IsInside(page)) {
            m_merge.Preload(entry.box, entry.path);
            if (IsOwnFile({entry.box, entry.path})) {
                m_preloaded.insert(entry.path);
            }
        }
    }
    // The page's pixels stay with the bitmaps recorded from it, so a new writer is made when
    // a page is started again.
    if (m_bStarted) {
        m_writer = std::make_shared<CBmpWriter>(m_format, m_width, m_height);
    }
    m_writer->SetPalette(palette);
    m_writer->SetPixels(pixels);
    m_bStarted = true;
    const std::string complete = JoinPath(folder, "Complete.bmp");
    if (!linked) {
        if (const CFileResult written =
                m_files.WriteBitmap(*m_writer, folder, complete, nullptr, PendingTarget::Unknown);
            !written) {
            failures.Record(complete, written.reason);
        }
    }
}

bool CTexPartitionOutput::IsOwnFile(const CMergeElement& element) const {
    // The page folder, a separator, and a name without separators.
    const std::string_view path = element.path;
    const std::size_t nameStart = m_folder.size() + 1;
    if (path.size() <= nameStart || path.compare(0, m_folder.size(), m_folder) != 0 ||
        path[m_folder.size()] != kPathSeparator) {
        return false;
    }
    const std::string_view name = path.substr(nameStart);
    CBox named;
    return name.find(kPathSeparator) == std::string_view::npos && ParseBoxName(name, named) &&
           named == element.box;
}

void CTexPartitionOutput::BitmapPath(const CBox& box, std::string& path) const {
    JoinPath(m_folder, "", path);
    box.AppendText(path);
    path += ".bmp";
}

bool CTexPartitionOutput::AddPrimitive(int count, const TexVertex* vertices) {
    CBox box;
    if (!m_bStarted || !CutToPage(CBox(count, vertices), m_width, m_height, box)) {
        return false;
    }
    CMergeStep step;
    m_merge.Add(box, step);
    if (!step.added) {
        return false;
    }
    // The grown box differs from every replaced element's box, so it never names a file
    // deleted here.
    BitmapPath(step.box, m_path);
    m_files.RecordWrite(m_path, m_folder, m_preloaded.count(m_path) != 0, m_writer, step.box);
    for (CMergeElement& element : step.replaced) {
        if (element.path.empty()) {
            BitmapPath(element.box, element.path);
        }
        if (IsOwnFile(element)) {
            m_files.RecordDelete(element.path, m_folder, m_preloaded.count(element.path) != 0);
        }
    }
    return false;
}

}  // namespace ostrake
