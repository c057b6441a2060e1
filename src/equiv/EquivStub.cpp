// Placeholders until the equivalence operations land.
#include "equiv/GenerateOperation.h"

namespace ostrake {
OperationStatus RunGenerate(const std::string&, CUserInteraction&) {
    return OperationStatus::Failed;
}
}  // namespace ostrake
