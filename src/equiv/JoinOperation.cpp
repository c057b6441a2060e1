#include "equiv/JoinOperation.h"

#include "equiv/EquivFile.h"

namespace ostrake {

OperationStatus RunJoin(const std::string& file1, const std::string& file2, CUserInteraction& ui) {
    // Both inputs are read completely before the prompt, so the output may replace either.
    CEquivSet set;
    if (!ReadEquivFile(file1, set, ui) || !ReadEquivFile(file2, set, ui)) {
        return OperationStatus::Failed;
    }
    const std::string output = ui.ChooseOutputFile("newequiv.txt");
    if (output.empty()) {
        ui.ShowMessage("File generation failed", MessageKind::Failure);
        return OperationStatus::Cancelled;
    }
    if (!WriteEquivFile(output, set.GroupLists())) {
        ui.ShowMessage("File generation failed", MessageKind::Failure);
        return OperationStatus::Failed;
    }
    ui.ShowMessage("File generated", MessageKind::Result);
    return OperationStatus::Succeeded;
}

}  // namespace ostrake
