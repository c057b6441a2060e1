/*
 * Judges a folder a pack from its listing where it can, and opens files only when no directory in
 * it is named as a page key.
 */
#include "pack/PackFolder.h"

#include <algorithm>
#include <memory>

#include "interaction/OperationSupport.h"
#include "pack/PackFormat.h"
#include "platform/LineReader.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace ostrake {
namespace {

bool IsPageKeyFolder(const CFolderEntry& entry) {
    return entry.isDirectory && IsPageKey(entry.name);
}

}  // namespace

bool IsPackTextFile(const std::string& path) {
    const COpened<CLineReader> reader = CLineReader::Open(path);
    std::string line;
    // A file that cannot be opened or has no first line fails before line is looked at. Only the
    // start must match, so a header followed by more text still counts.
    return reader && reader.file->ReadLine(line) &&
           (StartsWith(line, kMappingHeader) || StartsWith(line, kEquivHeader));
}

bool ListPackFolder(const std::string& folder, CUserInteraction& ui,
                    std::vector<CFolderEntry>& entries) {
    if (!ListInputFolder(folder, "Texture pack folder", ui, entries)) {
        return false;
    }
    // The name test costs no file access, so it runs first; the second search stops at the first
    // file that begins with a header.
    const bool pack = std::any_of(entries.begin(), entries.end(), IsPageKeyFolder) ||
                      std::any_of(entries.begin(), entries.end(), [&](const CFolderEntry& entry) {
                          return !entry.isDirectory && IsPackTextFile(JoinPath(folder, entry.name));
                      });
    if (!pack) {
        ui.ShowMessage(
            "Not a texture pack: " + folder + " holds no page folder, mapping or equivalence file",
            MessageKind::Failure);
    }
    return pack;
}

}  // namespace ostrake
