// What the operations share at their edges: the check of an input folder before any work, the
// counts in their result messages and the end of a cancelled run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "interaction/UserInteraction.h"
#include "platform/FileSystem.h"

namespace ostrake {

// The message a cancelled operation ends with.
inline constexpr char kCancelledMessage[] = "Cancelled";

// Lists folder, the input of an operation, into entries. False after showing a failure that
// names the folder: "<label> not found: <folder>" when it is not a folder, "<label> cannot be
// read: <folder>: <reason>" when it exists but cannot be listed (permissions). A front end
// shows the same text whatever it is, and nothing has been written.
bool ListInputFolder(const std::string& folder, const std::string& label, CUserInteraction& ui,
                     std::vector<CFolderEntry>& entries);

// "1 group", "2 groups", "0 entries": the count, then the singular for one and the plural (given
// whole) for any other count. Every count in a message goes through here.
std::string CountText(std::int64_t count, const std::string& singular, const std::string& plural);

// Shows "Cancelled" as a failure and returns OperationStatus::Cancelled.
OperationStatus EndCancelled(CUserInteraction& ui);

}  // namespace ostrake
