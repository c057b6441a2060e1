/*
 * Names temporary files after the process that makes them, so that a later run can tell whose they
 * are and delete those left behind. TemporaryName writes the process number into the name and
 * TemporaryOwner reads it back, so the two must agree on the layout. RemoveLeftovers picks by
 * owner what to delete from a folder, and hands hidden folders to RemoveTemporaryFolder, which
 * clears one level.
 */
#include "platform/TemporaryFiles.h"

#include <cstdlib>
#include <mutex>
#include <random>
#include <set>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/Process.h"

namespace ostrake {

const char kTemporaryPrefix[] = ".~ostrake.";

std::string TemporaryName() {
    static const char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static std::mutex mutex;
    static std::mt19937 random{std::random_device{}()};
    std::string name = kTemporaryPrefix + std::to_string(CurrentProcessId()) + ".";
    // The generator is shared by all threads, and each draw changes its state.
    std::lock_guard<std::mutex> lock(mutex);
    for (int i = 0; i < 6; ++i) {
        name += kLetters[random() % (sizeof kLetters - 1)];
    }
    return name;
}

unsigned long TemporaryOwner(const std::string& name) {
    const std::size_t prefix = sizeof kTemporaryPrefix - 1;
    if (name.compare(0, prefix, kTemporaryPrefix) != 0) {
        return 0;
    }
    const std::size_t dot = name.find('.', prefix);
    // In ".~ostrake.123.aB3xYz" the number starts at index 10 and the dot is at 13, which leaves
    // three digits. Up to ten digits are taken, enough for any 32-bit number.
    if (dot == std::string::npos || dot == prefix || dot - prefix > 10 ||
        name.find_first_not_of("0123456789", prefix) != dot) {
        return 0;
    }
    return std::strtoul(name.c_str() + prefix, nullptr, 10);
}

void RemoveLeftovers(const std::string& folder) {
    static std::mutex mutex;
    static std::set<std::string> done;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The folder is marked before it is swept, so a second caller returns at once, even while
        // the first sweep still runs.
        if (!done.insert(folder).second) {
            return;
        }
    }
    // The real file system: temporaries are made only there.
    CFileSystem& fileSystem = GetRealFileSystem();
    std::vector<CFolderEntry> entries;
    if (!fileSystem.ListFolder(folder, entries)) {
        return;
    }
    const unsigned long self = CurrentProcessId();
    for (const CFolderEntry& entry : entries) {
        const unsigned long owner = TemporaryOwner(entry.name);
        // An owner of 0 means the name does not have the temporary form; this process's own files
        // may still be in use.
        if (owner == 0 || owner == self || !HasProcessEnded(owner)) {
            continue;
        }
        const std::string path = JoinPath(folder, entry.name);
        if (entry.isDirectory) {
            RemoveTemporaryFolder(fileSystem, path);
        } else {
            fileSystem.DeleteFile(path);
        }
    }
}

void RemoveTemporaryFolder(CFileSystem& fileSystem, const std::string& folder) {
    // The files of a link's target are not this folder's. An empty folder goes at once, and so
    // does a Windows junction, which the file system may not tell from a folder: removing it
    // leaves its target alone.
    std::vector<CFolderEntry> entries;
    if (fileSystem.IsLink(folder) || fileSystem.DeleteFolder(folder) ||
        !fileSystem.ListFolder(folder, entries)) {
        return;
    }
    for (const CFolderEntry& entry : entries) {
        if (!entry.isDirectory) {
            fileSystem.DeleteFile(JoinPath(folder, entry.name));
        }
    }
    fileSystem.DeleteFolder(folder);
}

}  // namespace ostrake
