/*
 * Collects the last decision for each bitmap path and carries them out in two passes, writes
 * before deletes. A page folder that does not exist yet is normally created under a temporary name
 * beside its final one, and m_unnamed maps the final name to the real place. WriteBitmap
 * translates paths through that map, so callers use final paths throughout. NameFolders then
 * renames the folders, called by Write or, for those still waiting, by the destructor.
 */
#include "capture/RegionFiles.h"

#include <set>
#include <string_view>

#include "platform/Path.h"
#include "platform/TemporaryFiles.h"

namespace ostrake {
namespace {

bool IsSeparator(char c) {
    // The separator found in a one-character text is at 0 exactly when the character is one, so
    // the platform code decides what counts.
    return FindLastSeparator(std::string_view(&c, 1)) == 0;
}

// True when path lies below folder, as its text stands.
bool IsBelow(const std::string& path, const std::string& folder) {
    // The separator after the prefix keeps siblings apart: a/page10 starts with a/page1 but is not
    // below it.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           IsSeparator(path[folder.size()]);
}

}  // namespace

CRegionFiles::~CRegionFiles() {
    // Write empties m_unnamed, so this has work only for folders made since the last Write.
    // Failures are not recorded here.
    NameFolders(false);
}

CFileResult CRegionFiles::MakePageFolder(const std::string& folder) {
    if (m_unnamed.count(folder) != 0) {
        return {};
    }
    CFileSystem& fileSystem = GetFileSystem();
    for (const auto& [enclosing, unnamed] : m_unnamed) {
        if (unnamed.twin && IsBelow(folder, enclosing)) {
            // Unseen as well inside a folder not yet named: made in place there.
            std::string place = unnamed.place + folder.substr(enclosing.size());
            CFileResult made = fileSystem.CreateFolder(place);
            if (!made && !fileSystem.IsFolder(place)) {
                return made;
            }
            m_unnamed.emplace(folder, CUnnamed{std::move(place), false});
            return {};
        }
    }
    if (fileSystem.IsFolder(folder)) {
        return {};
    }
    const std::size_t separator = FindLastSeparator(folder);
    // A folder given without a separator gets an empty name and skips the twin, so separator is a
    // real position wherever it is used below.
    const std::string_view name = separator == std::string::npos
                                      ? std::string_view()
                                      : std::string_view(folder).substr(separator + 1);
    // Only where nothing stands at the name: a file there fails by the folder's own creation.
    if (!name.empty() && name != "." && name != ".." &&
        fileSystem.OpenRead(folder).result.failure == FileFailure::Missing) {
        // The leftovers of killed runs go first; "/" and "C:\" stay whole.
        const bool top = separator == 0 || folder[separator - 1] == ':';
        // The separator is kept for a top folder because "C:" alone means the current folder of
        // that drive, not its root.
        RemoveLeftovers(folder.substr(0, top ? separator + 1 : separator));
        std::string twin = folder.substr(0, separator + 1) + TemporaryName();
        if (fileSystem.CreateFolder(twin)) {
            m_unnamed.emplace(folder, CUnnamed{std::move(twin), true});
            return {};
        }
    }
    // Made under its own name when it has no hidden twin, so that a failure has its own reason.
    CFileResult made = fileSystem.CreateFolder(folder);
    // A creation that fails because the folder is there by now still counts as success.
    return made || fileSystem.IsFolder(folder) ? CFileResult{} : made;
}

CFileResult CRegionFiles::WriteBitmap(const CBmpWriter& page, const std::string& folder,
                                      const std::string& path, const CBox* region,
                                      PendingTarget target) {
    const auto unnamed = m_unnamed.find(folder);
    if (unnamed == m_unnamed.end() || !IsBelow(path, folder)) {
        return page.Write(path, region, target);
    }
    // The rest of the path is taken from the separator on: with a/b lying at a/T, a/b/x.bmp
    // becomes a/T/x.bmp. The caller's target describes the final name, so it is not passed on for
    // the hidden place.
    m_path.assign(unnamed->second.place).append(path, folder.size(), std::string::npos);
    return page.Write(m_path, region, PendingTarget::Unpublished);
}

void CRegionFiles::NameFolders(bool record) {
    CFileSystem& fileSystem = GetFileSystem();
    for (const auto& [folder, unnamed] : m_unnamed) {
        if (!unnamed.twin) {
            continue;
        }
        const CFileResult named = fileSystem.RenameFolder(unnamed.place, folder);
        // Only a real folder at the name receives the files. A link there is left alone and takes
        // the failure branch, like any other failed rename.
        if (!named && fileSystem.IsFolder(folder) && !fileSystem.IsLink(folder)) {
            MergeInto(unnamed.place, folder, record);
        } else if (!named && record) {
            m_failures.Record(folder, named.reason);
        }
        // Reached after a merge too: the twin goes then, with whatever could not be moved out of
        // it.
        if (!named) {
            RemoveTemporaryFolder(fileSystem, unnamed.place);
        }
    }
    m_unnamed.clear();
}

void CRegionFiles::MergeInto(const std::string& twin, const std::string& folder, bool record) {
    CFileSystem& fileSystem = GetFileSystem();
    std::vector<CFolderEntry> entries;
    fileSystem.ListFolder(twin, entries);
    for (const CFolderEntry& entry : entries) {
        const std::string from = JoinPath(twin, entry.name);
        const std::string to = JoinPath(folder, entry.name);
        const CFileResult moved =
            entry.isDirectory ? fileSystem.RenameFolder(from, to) : fileSystem.RenameFile(from, to);
        if (!moved && record) {
            m_failures.Record(to, moved.reason);
        }
    }
}

void CRegionFiles::RecordWrite(const std::string& path, const std::string& folder, bool onDisk,
                               const std::shared_ptr<const CBmpWriter>& page, const CBox& box) {
    // The stored position is that of the decision pushed next, so nothing may be added in between.
    // A path met again keeps its first place in the order.
    const auto found = m_index.try_emplace(path, m_decisions.size());
    if (found.second) {
        m_decisions.push_back({path, folder, onDisk, true, page, box});
        return;
    }
    CDecision& decision = m_decisions[found.first->second];
    decision.folder = folder;
    // Once true it stays true: a file on disk that is deleted, written anew with onDisk false and
    // deleted again must still be removed in the end.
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
    // Gives up this decision's share of the page, which can then be freed once no other owner
    // holds it.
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
            WriteBitmap(*decision.page, decision.folder, decision.path, &decision.box,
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
    // Both are cleared together, since m_index holds positions in m_decisions.
    m_decisions.clear();
    m_index.clear();
    // Comes after the writes because they find the hidden places through m_unnamed, which this
    // call empties.
    NameFolders(true);
    return written;
}

}  // namespace ostrake
