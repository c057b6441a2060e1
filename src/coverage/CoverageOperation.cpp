#include "coverage/CoverageOperation.h"

#include <memory>
#include <utility>

#include "coverage/CoverageReport.h"
#include "pack/PackOutputs.h"
#include "platform/FileSystem.h"
#include "platform/FolderLock.h"
#include "platform/Path.h"

namespace ostrake {
namespace {

// Writes the reports of a coverage run while it works: once the levels are read (when the first
// page is handed on, or at the end of a run without pages) it asks for the report and begins
// the reports; then it writes every page's pictures from the pixels the run read, so that each
// image is decoded once. Outputs that are inputs are refused at the start, as far as the pack's
// files are known then, and again at the end, once the run knows every file of the pack (the
// targets of its links among them), before any report or picture takes its place.
class CReportSink : public CCoveragePageSink {
public:
    CReportSink(const CCoverageResult& coverage, const std::vector<std::string>& levelFiles,
                std::string htmlFile, bool keepPages, CUserInteraction& ui)
        : m_coverage(coverage),
          m_levelFiles(levelFiles),
          m_htmlFile(std::move(htmlFile)),
          m_keepPages(keepPages),
          m_ui(ui) {}

    bool TakePage(const CCoveragePage& page,
                  const std::vector<std::shared_ptr<const CPackImage>>& images) override {
        if (!m_begun) {
            m_begun = true;
            m_status = Prepare(&page);
        } else if (m_status == OperationStatus::Succeeded) {
            NotePackFiles(page);
        }
        return m_status == OperationStatus::Succeeded &&
               !Refuse(m_writer->WritePage(page, [&images](std::size_t i) {
                   return images[i] ? &images[i]->Pixels() : nullptr;
               }));
    }

    // Nobody else needs the pages once their reports and pictures are written, unless the run's
    // result is wanted.
    bool KeepsPagePixels() const override { return m_keepPages; }
    bool KeepsPages() const override { return m_keepPages; }

    // What comes before the first page, once: the prompt for the text report, the checks of
    // every output and the reports begun (for a run that hands no page on). Cancelled when the
    // prompt is; Failed after a message.
    OperationStatus Begin() {
        if (!m_begun) {
            m_begun = true;
            m_status = Prepare(nullptr);
        }
        return m_status;
    }

    bool Begun() const { return m_begun; }

    // Refuses outputs that are inputs, now that every link file is known, else writes the
    // reports of the run and puts them in place; false after a message.
    bool Finish() {
        for (const auto& link : m_coverage.links) {
            m_packOutputs->NotePackFile(link.first);
        }
        return !Refuse(PackRefusal()) && !Refuse(m_writer->Finish(m_coverage));
    }

    const CCoverageOutputs& Outputs() const { return m_outputs; }

private:
    // first: the first page, whose files are the pack's files known so far (null for none).
    OperationStatus Prepare(const CCoveragePage* first) {
        const std::string textPath = m_ui.ChooseOutputFile("coverage.txt");
        if (textPath.empty()) {
            return OperationStatus::Cancelled;
        }
        m_outputs = CoverageOutputs(textPath, m_htmlFile);
        std::vector<std::string> files = {m_outputs.text};
        std::vector<std::string> folders;
        if (!m_outputs.html.empty()) {
            files.push_back(m_outputs.html);
            folders.push_back(m_outputs.pictures);
        }
        m_packOutputs = std::make_unique<CPackOutputs>(files, folders);
        for (const std::string& level : m_levelFiles) {
            m_packOutputs->NoteInputFile(level, "level file");
        }
        if (first != nullptr) {
            NotePackFiles(*first);
        }
        // One run at a time writes reports into a folder: two at once could leave the text of
        // one beside the HTML of the other.
        if (!Lock(m_textLock, m_outputs.text) || !Lock(m_htmlLock, m_outputs.html) ||
            Refuse(PackRefusal()) || Refuse(CheckCoverageOutputs(m_outputs))) {
            return OperationStatus::Failed;
        }
        m_writer = std::make_unique<CCoverageReportWriter>(m_outputs);
        return Refuse(m_writer->Begin()) ? OperationStatus::Failed : OperationStatus::Succeeded;
    }

    // Tells the pack's files that supply page (link targets: the links come at the end).
    void NotePackFiles(const CCoveragePage& page) {
        for (const CPackRect& packRect : page.supplied) {
            m_packOutputs->NotePackFile(packRect.path);
        }
    }

    // Refuses an output that is one of the pack's files noted so far or folders, or a level
    // file.
    std::string PackRefusal() const {
        std::vector<CFolderEntry> packEntries;
        GetFileSystem().ListFolder(m_coverage.packFolder, packEntries);
        return m_packOutputs->Refusal(m_coverage.packFolder, packEntries);
    }

    bool Lock(CFolderLock& folderLock, const std::string& path) {
        std::string folder;
        std::string name;
        SplitPath(path, folder, name);
        if (path.empty() || GetFileSystem().IsSpecial(path) ||
            folderLock.Lock(folder) != CFolderLock::Result::Busy) {
            return true;
        }
        m_ui.ShowMessage("Another coverage is writing its reports into " + folder,
                         MessageKind::Failure);
        return false;
    }

    // True after showing refusal, when there is one.
    bool Refuse(const std::string& refusal) {
        if (refusal.empty()) {
            return false;
        }
        m_ui.ShowMessage(refusal, MessageKind::Failure);
        return true;
    }

    const CCoverageResult& m_coverage;
    const std::vector<std::string>& m_levelFiles;
    std::string m_htmlFile;
    bool m_keepPages;
    CUserInteraction& m_ui;
    bool m_begun = false;
    OperationStatus m_status = OperationStatus::Failed;
    CCoverageOutputs m_outputs;
    CFolderLock m_textLock;
    CFolderLock m_htmlLock;
    std::unique_ptr<CPackOutputs> m_packOutputs;
    std::unique_ptr<CCoverageReportWriter> m_writer;
};

}  // namespace

OperationStatus RunCoverage(const std::string& packFolder,
                            const std::vector<std::string>& levelFiles, CUserInteraction& ui,
                            const std::string& htmlFile, CCoverageResult* result) {
    CCoverageResult coverage;
    CReportSink reports(coverage, levelFiles, htmlFile, result != nullptr, ui);
    OperationStatus status = ComputeCoverage(packFolder, levelFiles, ui, coverage, &reports);
    if (status == OperationStatus::Succeeded || reports.Begun()) {
        // A run without pages hands none on; a run the reports stopped (a cancelled prompt, a
        // refusal) ends as they did.
        const OperationStatus begun = reports.Begin();
        if (begun != OperationStatus::Succeeded) {
            status = begun;
        }
    }
    if (status != OperationStatus::Succeeded) {
        return status;
    }
    if (!reports.Finish()) {
        return OperationStatus::Failed;
    }
    const CCoverageOutputs& outputs = reports.Outputs();
    ui.ShowResult(CoverageResultText(coverage), outputs.html.empty() ? outputs.text : outputs.html);
    if (result != nullptr) {
        *result = std::move(coverage);
    }
    return OperationStatus::Succeeded;
}

}  // namespace ostrake
