/*
 * Keeps an operation from writing over what it reads, in two phases. While the pack is read, noted
 * paths are filtered by name against the outputs, which costs no file system call; afterwards
 * Refusal asks the file system whether an output and a remaining candidate are the same file. The
 * constructor gathers the last name of each output, file or folder, into one list for that filter.
 * Refusal knows just what was noted before it, so it belongs after the reading and before the
 * first write.
 */
#include "pack/PackOutputs.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

#include "pack/PackFolder.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace ostrake {
namespace {

// Trailing separators go first, so with / as separator "out/tex/" gives "tex", as "out/tex" does.
// The result is a view into path and must not outlive the caller's string.
std::string_view NameOf(std::string_view path) {
    while (path.size() > 1 && path.back() == kPathSeparator) {
        path.remove_suffix(1);
    }
    const std::size_t separator = path.rfind(kPathSeparator);
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// Cuts at the last separator: "pack/tex/a.png" gives "pack/tex", and a bare "a.png" gives an empty
// view. Like NameOf, it returns a view into path.
std::string_view FolderOf(std::string_view path) {
    const std::size_t separator = path.rfind(kPathSeparator);
    return separator == std::string_view::npos ? std::string_view() : path.substr(0, separator);
}

std::string FileRefusal(const std::string& path) {
    return "Output file is one of the texture pack's files: " + path +
           "; choose another output file";
}

}  // namespace

CPackOutputs::CPackOutputs(std::vector<std::string> files, std::vector<std::string> folders)
    : m_files(std::move(files)), m_folders(std::move(folders)) {
    // Walks the members, because the parameters have been moved from by now.
    for (const std::string& path : m_files) {
        m_names.emplace_back(NameOf(path));
    }
    for (const std::string& path : m_folders) {
        m_names.emplace_back(NameOf(path));
    }
}

void CPackOutputs::NotePackFile(const std::string& path) {
    // A file is one of the pack's under its own name or, short of a link to it, not at all:
    // comparing names first spares a large pack a look-up per file.
    if (m_folders.empty() && (path.empty() || path.back() != kPathSeparator)) {
        // Nearly every path ends in no output's name, which tells it without finding its name.
        bool endsInName = false;
        // A suffix match is necessary but not sufficient: for an output "out.txt", "my-out.txt"
        // passes here and is dropped by the exact comparison below. Paths that end in a separator
        // skip this shortcut, since NameOf strips what the suffix test would trip over; so does a
        // run with output folders, whose names match in the middle of a path.
        for (const std::string& outputName : m_names) {
            endsInName = endsInName || EndsWith(path, outputName);
        }
        if (!endsInName) {
            return;
        }
    }
    const std::string_view name = NameOf(path);
    const std::string_view folderName =
        m_folders.empty() ? std::string_view() : NameOf(FolderOf(path));
    for (const std::string& outputName : m_names) {
        if (name == outputName) {
            m_namesakes.push_back(path);
        }
        // For an output folder "x/tex", a noted "pack/tex/a.png" keeps "pack/tex". Just the last
        // kept folder is checked for a repeat, which is enough for files noted folder by folder; a
        // later return to a folder adds it again and costs one more comparison.
        if (!m_folders.empty() && folderName == outputName &&
            (m_folderSakes.empty() || m_folderSakes.back() != FolderOf(path))) {
            m_folderSakes.emplace_back(FolderOf(path));
        }
    }
}

void CPackOutputs::NoteInputFile(const std::string& path, const std::string& label) {
    // Inputs are kept whatever their name, so Refusal compares each of them with the output files.
    m_inputs.push_back({path, label});
}

std::string CPackOutputs::Refusal(const std::string& packFolder,
                                  const std::vector<CFolderEntry>& packEntries) const {
    CFileSystem& fileSystem = GetFileSystem();
    for (const std::string& output : m_files) {
        for (const CInput& input : m_inputs) {
            if (fileSystem.IsSameFile(output, input.path)) {
                return "Output file is the " + input.label + " " + input.path +
                       "; choose another output file";
            }
        }
        for (const CFolderEntry& entry : packEntries) {
            const std::string path = JoinPath(packFolder, entry.name);
            if (!entry.isDirectory && fileSystem.IsSameFile(output, path) && IsPackTextFile(path)) {
                return FileRefusal(output);
            }
        }
        const std::string_view name = NameOf(output);
        for (const std::string& namesake : m_namesakes) {
            // The list mixes the namesakes of all outputs, so the name is compared again: a noted
            // "b.txt" costs no look-up for the output "a.txt".
            if (NameOf(namesake) == name && fileSystem.IsSameFile(output, namesake)) {
                return FileRefusal(output);
            }
        }
    }
    for (const std::string& output : m_folders) {
        bool packFolderOrOwn = fileSystem.IsSameFile(output, packFolder);
        // Both loops stop at the first match, and neither starts if the output is the pack folder
        // itself.
        for (std::size_t i = 0; !packFolderOrOwn && i < packEntries.size(); ++i) {
            packFolderOrOwn =
                packEntries[i].isDirectory &&
                fileSystem.IsSameFile(output, JoinPath(packFolder, packEntries[i].name));
        }
        for (std::size_t i = 0; !packFolderOrOwn && i < m_folderSakes.size(); ++i) {
            packFolderOrOwn = fileSystem.IsSameFile(output, m_folderSakes[i]);
        }
        if (packFolderOrOwn) {
            return "Output folder is one of the texture pack's folders: " + output +
                   "; choose another output file";
        }
    }
    return "";
}

}  // namespace ostrake
