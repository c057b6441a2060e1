#include "capture/RegionFiles.h"

#include <set>

#include "platform/FileSystem.h"

namespace ostrake {

void CRegionFiles::RecordWrite(const std::string& path, const std::string& folder, bool onDisk,
                               const std::shared_ptr<const CBmpWriter>& page, const CBox& box) {
    const auto found = m_index.try_emplace(path, m_decisions.size());
    if (found.second) {
        m_decisions.push_back({path, folder, onDisk, true, page, box});
        return;
    }
    CDecision& decision = m_decisions[found.first->second];
    decision.folder = folder;
    decision.onDisk = decision.onDisk || onDisk;
    decision.write = true;
    decision.page = page;
    decision.box = box;
}

void CRegionFiles::RecordDelete(const std::string& path, const std::string& folder, bool onDisk) {
    const auto found = m_index.try_emplace(path, m_decisions.size());
    if (found.second) {
        m_decisions.push_back({path, folder, onDisk, false, nullptr, CBox()});
        return;
    }
    CDecision& decision = m_decisions[found.first->second];
    decision.folder = folder;
    decision.onDisk = decision.onDisk || onDisk;
    decision.write = false;
    decision.page.reset();
}

std::size_t CRegionFiles::Write() {
    std::size_t written = 0;
    std::set<std::string> failedFolders;
    for (const CDecision& decision : m_decisions) {
        if (!decision.write || m_refused.count(decision.folder) != 0) {
            continue;
        }
        // A bitmap the folder did not hold when the level started is new: not looked for first.
        const CFileResult result =
            decision.page->Write(decision.path, &decision.box,
                                 decision.onDisk ? PendingTarget::Unknown : PendingTarget::New);
        if (result) {
            ++written;
        } else {
            m_failures.Record(decision.path, result.reason);
            failedFolders.insert(decision.folder);
        }
    }
    CFileSystem& fileSystem = GetFileSystem();
    for (const CDecision& decision : m_decisions) {
        // A bitmap made and replaced within the level was never written. A file whose
        // replacement could not be written stays, so that nothing is lost.
        if (decision.write || !decision.onDisk || failedFolders.count(decision.folder) != 0 ||
            m_refused.count(decision.folder) != 0) {
            continue;
        }
        // A file that is already gone is no failure.
        const CFileResult deleted = fileSystem.DeleteFile(decision.path);
        if (!deleted && deleted.failure != FileFailure::Missing) {
            m_failures.Record(decision.path, deleted.reason);
        }
    }
    m_decisions.clear();
    m_index.clear();
    return written;
}

}  // namespace ostrake
