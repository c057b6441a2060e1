// Placeholder until the capture operation lands.
#include "level/CaptureOperation.h"

namespace ostrake {
OperationStatus RunCapture(const std::string&, const std::string&, CUserInteraction&) {
    return OperationStatus::Failed;
}
}  // namespace ostrake
