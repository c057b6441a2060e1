/*
 * Shared steps for operations: reading an input folder with any failure shown to the user, wording
 * a count, and ending on cancellation.
 */
#include "interaction/OperationSupport.h"

namespace ostrake {

bool ListInputFolder(const std::string& folder, const std::string& label, CUserInteraction& ui,
                     std::vector<CFolderEntry>& entries) {
    CFileSystem& fileSystem = GetFileSystem();
    if (!fileSystem.IsFolder(folder)) {
        ui.ShowMessage(label + " not found: " + folder, MessageKind::Failure);
        return false;
    }
    // The folder check above gives a missing folder its own message; a failed listing also shows
    // the reason.
    const CFileResult listed = fileSystem.ListFolder(folder, entries);
    if (!listed) {
        ui.ShowMessage(label + " cannot be read: " + folder + ": " + listed.reason,
                       MessageKind::Failure);
        return false;
    }
    return true;
}

// Only exactly 1 takes the singular, so 0 with "page" and "pages" gives "0 pages".
std::string CountText(std::int64_t count, const std::string& singular, const std::string& plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

OperationStatus EndCancelled(CUserInteraction& ui) {
    ui.ShowMessage(kCancelledMessage, MessageKind::Failure);
    return OperationStatus::Cancelled;
}

}  // namespace ostrake
