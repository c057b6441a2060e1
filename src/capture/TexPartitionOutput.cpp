#include "capture/TexPartitionOutput.h"

#include "platform/FileSystem.h"
#include "platform/Path.h"

namespace ostrake {

bool CreateFolderLevel(const std::string& path) {
    CFileSystem& fileSystem = GetFileSystem();
    return fileSystem.CreateFolder(path) || fileSystem.IsFolder(path);
}

CTexPartitionOutput::CTexPartitionOutput(int format, int width, int height, CFileFailures& failures)
    : m_set(std::make_unique<CTexElementFactory>()),
      m_writer(format, width, height),
      m_failures(failures) {}

void CTexPartitionOutput::StartPage(const CMappingFile& mapping, const Md5Digest& digest,
                                    const std::uint32_t* palette, const std::uint8_t* pixels) {
    const std::string folder = mapping.GetPageFolder(digest);
    StartPage(folder, mapping.FindTextures(digest), palette, pixels);
}

void CTexPartitionOutput::StartPage(const std::string& folder,
                                    const std::vector<CTexEntry>& entries,
                                    const std::uint32_t* palette, const std::uint8_t* pixels) {
    if (!CreateFolderLevel(folder)) {
        m_failures.Record(folder);
    }
    m_set.Load(folder, entries);
    m_writer.SetPalette(palette);
    m_writer.SetPixels(pixels);
    m_bStarted = true;
    const std::string complete = JoinPath(folder, "Complete.bmp");
    if (!m_writer.Write(complete, nullptr)) {
        m_failures.Record(complete);
    }
}

bool CTexPartitionOutput::AddPrimitive(int count, const TexVertex* vertices) {
    CBox box(count, vertices);
    if (!m_bStarted || !box.IsValid()) {
        return false;
    }
    bool covered = false;
    bool merged = false;
    for (m_set.First(); m_set.More(); m_set.Next()) {
        const CTexElement& element = *m_set.Current();
        if (box.Overlaps(element)) {
            covered = true;
            if (!box.IsInside(element)) {
                merged = true;
                m_set.MarkCurrent();
            }
            box.Union(element);
        }
    }
    if (merged) {
        // The new bitmap first: the replaced files go only when it is safely on disk. The grown
        // box differs from every marked element's box, so it never names a file deleted here.
        const bool written = Add(box);
        for (const std::string& path : m_set.RemoveMarked(written)) {
            m_failures.Record(path);
        }
    } else if (!covered) {
        Add(box);
    }
    return false;
}

bool CTexPartitionOutput::Add(const CBox& box) {
    if (m_set.Add(box, m_writer)) {
        return true;
    }
    m_failures.Record(JoinPath(m_set.GetFolder(), box.Text() + ".bmp"));
    return false;
}

}  // namespace ostrake
