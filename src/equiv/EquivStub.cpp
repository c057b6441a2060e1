// Placeholders until the equivalence operations land.
#include "equiv/GenerateOperation.h"
#include "equiv/JoinOperation.h"

namespace ostrake {
OperationStatus RunGenerate(const std::string&, CUserInteraction&) {
    return OperationStatus::Failed;
}
OperationStatus RunJoin(const std::string&, const std::string&, CUserInteraction&) {
    return OperationStatus::Failed;
}
}  // namespace ostrake
