#include "coverage/PreviewOperation.h"

#include <algorithm>

#include "coverage/Coverage.h"
#include "coverage/Preview.h"
#include "image/PngWriter.h"
#include "interaction/OperationSupport.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"

namespace ostrake {

OperationStatus RunPreview(const std::string& packFolder,
                           const std::vector<std::string>& levelFiles, CUserInteraction& ui) {
    const std::string folder = ui.ChooseOutputFile("preview");
    if (folder.empty()) {
        return OperationStatus::Cancelled;
    }
    CCoverageResult coverage;
    const OperationStatus status = ComputeCoverage(packFolder, levelFiles, ui, coverage);
    if (status != OperationStatus::Succeeded) {
        return status;
    }
    CFileSystem& fileSystem = GetFileSystem();
    if (!fileSystem.IsFolder(folder)) {
        if (const CFileResult made = fileSystem.CreateFolder(folder); !made) {
            ui.ShowMessage("Could not create output folder: " + folder + ": " + made.reason,
                           MessageKind::Failure);
            return OperationStatus::Failed;
        }
    }
    std::size_t unlike = 0;
    for (std::size_t i = 0; i < coverage.pages.size(); ++i) {
        if (ui.IsCancelled()) {
            return EndCancelled(ui);
        }
        ui.ReportProgress("Writing pictures", i, coverage.pages.size());
        CCoveragePage& page = coverage.pages[i];
        unlike += static_cast<std::size_t>(
            std::count_if(page.supplied.begin(), page.supplied.end(),
                          [](const CPackRect& packRect) { return packRect.unlike; }));
        const CPreviewPicture picture = ComposePreview(page);
        const std::string path = JoinPath(folder, page.key + ".png");
        if (const CFileResult written = WritePngRgb(path, picture.size, picture.size, picture.rgb);
            !written) {
            ui.ShowMessage("Could not write file for output: " + path + ": " + written.reason,
                           MessageKind::Failure);
            return OperationStatus::Failed;
        }
        // Nothing more is needed of the page.
        page = CCoveragePage();
    }
    ui.ReportProgress("Writing pictures", coverage.pages.size(), coverage.pages.size());
    ui.ShowResult(
        "Preview written: " + CountText(coverage.pages.size(), "page", "pages") + " to " + folder +
            "; " +
            CountText(static_cast<std::int64_t>(unlike), "image looks unlike what it replaces",
                      "images look unlike what they replace"),
        folder);
    return OperationStatus::Succeeded;
}

}  // namespace ostrake
