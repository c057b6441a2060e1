#include "equiv/JoinOperation.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "equiv/EquivFile.h"
#include "interaction/OperationSupport.h"

namespace ostrake {
namespace {

// Passes everything on to the person's interaction, adding to each failure which input it is
// about: "Cannot open file (File 1): <path>".
class CInputFileUi : public CForwardingUi {
public:
    CInputFileUi(CUserInteraction& ui, std::string label, std::string path)
        : CForwardingUi(ui), m_suffix(" (" + std::move(label) + "): " + std::move(path)) {}

    void ShowMessage(const std::string& text, MessageKind kind) override {
        CForwardingUi::ShowMessage(kind == MessageKind::Failure ? text + m_suffix : text, kind);
    }

private:
    std::string m_suffix;
};

}  // namespace

OperationStatus RunJoin(const std::string& file1, const std::string& file2, CUserInteraction& ui) {
    // Both inputs are read completely before the prompt, so the output may replace either.
    CEquivSet set;
    const struct {
        const char* label;
        const std::string& path;
    } inputs[] = {{"File 1", file1}, {"File 2", file2}};
    for (std::size_t i = 0; i < 2; ++i) {
        ui.ReportProgress("Joining", i, 2);
        if (ui.IsCancelled()) {
            return EndCancelled(ui);
        }
        CInputFileUi inputUi(ui, inputs[i].label, inputs[i].path);
        if (GetFileSystem().IsFolder(inputs[i].path)) {
            inputUi.ShowMessage("Cannot open file", MessageKind::Failure);
            return OperationStatus::Failed;
        }
        if (!ReadEquivFile(inputs[i].path, set, inputUi)) {
            return OperationStatus::Failed;
        }
    }
    ui.ReportProgress("Joining", 2, 2);
    if (ui.IsCancelled()) {
        return EndCancelled(ui);
    }

    const std::string output = ChooseEquivOutput(ui, "newequiv.txt");
    if (output.empty()) {
        return OperationStatus::Cancelled;
    }
    std::size_t groupCount = 0;
    std::size_t entryCount = 0;
    set.ForEachGroup([&](std::int32_t, const std::vector<std::string_view>& group) {
        if (group.size() >= 2) {
            ++groupCount;
            entryCount += group.size();
        }
    });
    if (ui.IsCancelled()) {
        return EndCancelled(ui);
    }
    if (const CFileResult written = WriteEquivFile(output, set.GroupLists()); !written) {
        ui.ShowMessage("File generation failed: could not write " + output + ": " + written.reason,
                       MessageKind::Failure);
        return OperationStatus::Failed;
    }
    ui.ShowResult("File generated: " + CountText(groupCount, "group", "groups") + " of " +
                      CountText(entryCount, "entry", "entries") + " in " + output,
                  output);
    return OperationStatus::Succeeded;
}

}  // namespace ostrake
