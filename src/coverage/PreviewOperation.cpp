#include "coverage/PreviewOperation.h"

#include <memory>

#include "coverage/Coverage.h"
#include "coverage/Preview.h"
#include "image/PngWriter.h"
#include "interaction/OperationSupport.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"

namespace ostrake {
namespace {

// Writes each page's picture as soon as the coverage run has read its images, from the pixels
// it read: every image is decoded once, and only the pages in progress are held.
class CPreviewWriter : public CCoveragePageSink {
public:
    CPreviewWriter(std::string folder, CUserInteraction& ui)
        : m_folder(std::move(folder)), m_ui(ui) {}

    bool TakePage(const CCoveragePage& page,
                  const std::vector<std::shared_ptr<const CPackImage>>& images) override {
        // The folder is made with the first picture, so that a run that fails before has
        // made nothing.
        if (m_written == 0 && !MakeFolder()) {
            return false;
        }
        ComposePreview(
            page, [&images](std::size_t i) { return images[i] ? &images[i]->Pixels() : nullptr; },
            m_picture);
        const std::string path = JoinPath(m_folder, page.key + ".png");
        if (const CFileResult written =
                WritePngRgb(path, m_picture.size, m_picture.size, m_picture.rgb);
            !written) {
            m_ui.ShowMessage("Could not write file for output: " + path + ": " + written.reason,
                             MessageKind::Failure);
            return false;
        }
        ++m_written;
        return true;
    }

    // The pictures need the images' pixels only; coverage is what tells unlike images.
    bool WantsLikeness() const override { return false; }

    // Makes the folder when no picture made it (a run with no pages); false after a message.
    bool MakeFolder() {
        CFileSystem& fileSystem = GetFileSystem();
        if (fileSystem.IsFolder(m_folder)) {
            return true;
        }
        if (const CFileResult made = fileSystem.CreateFolder(m_folder); !made) {
            m_ui.ShowMessage("Could not create output folder: " + m_folder + ": " + made.reason,
                             MessageKind::Failure);
            return false;
        }
        return true;
    }

private:
    std::string m_folder;
    CUserInteraction& m_ui;
    CPreviewPicture m_picture;  // of each page in turn
    std::size_t m_written = 0;
};

}  // namespace

OperationStatus RunPreview(const std::string& packFolder,
                           const std::vector<std::string>& levelFiles, CUserInteraction& ui) {
    const std::string folder = ui.ChooseOutputFile("preview");
    if (folder.empty()) {
        return OperationStatus::Cancelled;
    }
    CPreviewWriter writer(folder, ui);
    CCoverageResult coverage;
    const OperationStatus status = ComputeCoverage(packFolder, levelFiles, ui, coverage, &writer);
    if (status != OperationStatus::Succeeded) {
        return status;
    }
    if (coverage.pages.empty() && !writer.MakeFolder()) {
        return OperationStatus::Failed;
    }
    ui.ShowResult(
        "Preview written: " + CountText(coverage.pages.size(), "page", "pages") + " to " + folder,
        folder);
    return OperationStatus::Succeeded;
}

}  // namespace ostrake
