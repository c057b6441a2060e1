/*
 * Merges two equivalence files by reading them one after the other into a single CEquivSet, where
 * groups that share an entry become one, and then writing the united groups to a file chosen in
 * between. Each input gets its own message wrapper, so a failure names the file concerned.
 * Cancellation is checked before each input, after both, and once more just before writing.
 */
#include "equiv/JoinOperation.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "equiv/EquivFile.h"
#include "interaction/OperationSupport.h"

namespace ostrake {
namespace {

// Passes everything on to the person's interaction, adding to each failure which input it is
// about: "Not an equivalence file (File 1): <path>", or with the reason the system gave,
// "Cannot open file (File 1): <path>: <reason>".
class CInputFileUi : public CForwardingUi {
public:
    CInputFileUi(CUserInteraction& ui, std::string label, std::string path)
        : CForwardingUi(ui), m_suffix(" (" + std::move(label) + "): " + std::move(path)) {}

    void ShowMessage(const std::string& text, MessageKind kind) override {
        CForwardingUi::ShowMessage(kind == MessageKind::Failure ? text + m_suffix : text, kind);
    }
    // Calls the base class directly, because this class's own ShowMessage would append the suffix
    // a second time, after the reason.
    void ShowOpenFailure(const std::string& reason) {
        CForwardingUi::ShowMessage("Cannot open file" + m_suffix + ": " + reason,
                                   MessageKind::Failure);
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
        // Opened here because the ReadEquivFile that takes a path drops the system's reason for a
        // failed open.
        COpened<CReadFile> opened = GetFileSystem().OpenRead(inputs[i].path);
        if (!opened) {
            inputUi.ShowOpenFailure(opened.result.reason);
            return OperationStatus::Failed;
        }
        // The set carries over between inputs: after {a, b} from File 1, a File 2 group {c, b}
        // starts a new group with c, then b pulls in the old one, giving c, a, b.
        if (!ReadEquivFile(std::move(opened.file), set, inputUi)) {
            return OperationStatus::Failed;
        }
    }
    ui.ReportProgress("Joining", 2, 2);
    if (ui.IsCancelled()) {
        return EndCancelled(ui);
    }

    const std::string output = ChooseEquivOutput(ui, "newequiv.txt");
    // ChooseEquivOutput has already shown the message.
    if (output.empty()) {
        return OperationStatus::Cancelled;
    }
    std::size_t groupCount = 0;
    std::size_t entryCount = 0;
    set.ForEachGroup([&](std::int32_t, const std::vector<std::string_view>& group) {
        // The writer skips groups below two entries as well, so the totals shown match the file.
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
