// Placeholders until the pack operations land.
#include "pack/CheckOperation.h"
#include "pack/ListOperation.h"

namespace ostrake {
OperationStatus RunCheck(const std::string&, CUserInteraction&) { return OperationStatus::Failed; }
OperationStatus RunList(const std::string&, CUserInteraction&) { return OperationStatus::Failed; }
}  // namespace ostrake
