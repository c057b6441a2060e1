/*
 * Describes the six pages as data and runs their operations with no widget involved. A page's
 * texts sit in m_fields, in the order of its layout's fields, and LoadFields and SaveFields move
 * them from and to the settings store. PrepareRun settles the one question a capture may raise;
 * Run then saves the fields, dispatches to the page's operation through a recording wrapper, and
 * stores a result together with the input that gave it. The Coverage page also holds its computed
 * result, which can be restored, refreshed and asked for what to watch.
 */
#include "pages/model/PageModel.h"

#include "coverage/CoverageOperation.h"
#include "coverage/CoverageReport.h"
#include "coverage/Preview.h"
#include "equiv/GenerateOperation.h"
#include "equiv/JoinOperation.h"
#include "level/CaptureOperation.h"
#include "pack/CheckOperation.h"
#include "pack/ListOperation.h"
#include "pages/model/PathList.h"
#include "platform/Path.h"

namespace ostrake {

namespace {

// The longest path Linux takes (PATH_MAX), and the longest text an edit field holds.
constexpr std::size_t kMaxPathLength = 4096;
constexpr std::size_t kMaxListLength = 32767;

const std::vector<std::string> kLevelFilters = {"Level File (*.phd *.tub)", "All files (*)"};

// A backslash separates only on Windows; elsewhere it is an ordinary character of a file name.
bool IsSeparator(char c) {
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

// The folder that holds path (a file or a folder), by its text: "/a/b/c.txt" -> "/a/b",
// "/a/b/" -> "/a", "c.txt" -> ".", "/c" -> "/".
std::string HoldingFolder(std::string path) {
    if (path.empty()) {
        return "";
    }
    // Trailing separators go first, or "/a/b/" would yield "/a/b" instead of "/a". The size test
    // keeps a lone "/" whole.
    while (path.size() > 1 && IsSeparator(path.back())) {
        path.pop_back();
    }
    // Ends one past the last separator, where the name starts: 3 for "/a/b". Zero means there is
    // no separator at all.
    std::size_t separator = path.size();
    while (separator > 0 && !IsSeparator(path[separator - 1])) {
        --separator;
    }
    if (separator == 0) {
        return ".";
    }
    std::size_t end = separator - 1;  // the separator before the name
    // Skips a run of separators, so "a//b" gives "a" and not "a/".
    while (end > 0 && IsSeparator(path[end - 1])) {
        --end;
    }
#ifdef _WIN32
    // "C:\LEVEL1.PHD" lies in "C:\"; "C:" alone is the drive's current folder.
    if (end == 2 && path[1] == ':') {
        return path.substr(0, 3);
    }
#endif
    // An end of 0 means that nothing but separators precedes the name, so the root itself is the
    // answer.
    return end == 0 ? path.substr(0, 1) : path.substr(0, end);
}

// Keeps the failure of a quiet run (a restore, a refresh) instead of showing it.
class CQuietUi : public CUserInteraction {
public:
    // Results are dropped, and a later failure replaces an earlier one.
    void ShowMessage(const std::string& text, MessageKind kind) override {
        if (kind == MessageKind::Failure) {
            m_failure = text;
        }
    }
    // An empty name is also what the window's dialog gives when cancelled, so a quiet run never
    // prompts.
    std::string ChooseOutputFile(const std::string& /*defaultName*/) override { return ""; }

    std::string m_failure;
};

// Passes everything on, keeping the result shown and the output chosen.
class CRecordingUi : public CForwardingUi {
public:
    using CForwardingUi::CForwardingUi;
    // Also records an empty answer, which Run takes as no file chosen.
    std::string ChooseOutputFile(const std::string& defaultName) override {
        m_chosen = CForwardingUi::ChooseOutputFile(defaultName);
        return m_chosen;
    }
    void ShowResult(const std::string& text, const std::string& writtenPath) override {
        m_text = text;
        m_writtenPath = writtenPath;
        CForwardingUi::ShowResult(text, writtenPath);
    }

    std::string m_chosen;
    std::string m_text;
    std::string m_writtenPath;
};

// The order must follow PageKind, because PageLayoutOf uses the kind's value as an index. The
// order of a page's fields matters as well: RunAction reads them by number.
std::vector<CPageLayout> MakePageLayouts() {
    // Used as it stands by Check and List; Coverage repeats its settings key under another label,
    // so that all three remember one folder.
    const CFieldLayout packFolder{"&Textures folder:",   "texturesFolder",  "browseFolder",
                                  "pack/texturesFolder", FieldKind::Folder, {}};
    return {
        {PageKind::Capture,
         "Capture",
         "Capture textures from a level file",
         {{"&Level File:", "levelFile", "browseLevelFile", "capture/levelFiles",
           FieldKind::SeveralFiles, kLevelFilters},
          {"Capture &folder:",
           "captureFolder",
           "browseFolder",
           "capture/folder",
           FieldKind::Folder,
           {}}},
         "&Capture",
         "capture"},
        {PageKind::Generate,
         "Generate",
         "Generate equivalence file from capture folder",
         {{"Capture &folder:",
           "captureFolder",
           "browseFolder",
           kGenerateCaptureFolderKey,
           FieldKind::Folder,
           {}}},
         "&Run",
         "run"},
        // Equivalence files have no fixed extension: the pickers show every file.
        {PageKind::Join,
         "Join",
         "Join two equivalence files",
         {{"File &1:", "file1", "browseFile1", "join/file1", FieldKind::File, {}},
          {"File &2:", "file2", "browseFile2", "join/file2", FieldKind::File, {}}},
         "&Join",
         "join"},
        // Check, List and Coverage share the pack folder.
        {PageKind::Check,
         "Check",
         "Check a texture pack for repeated mappings",
         {packFolder},
         "&Check",
         "check"},
        {PageKind::List,
         "List",
         "List the textures contained in a texture pack",
         {packFolder},
         "&List",
         "list"},
        {PageKind::Coverage,
         "Coverage",
         "Report what a texture pack supplies for levels",
         {{"&Pack folder:",
           "packFolder",
           "browseFolder",
           "pack/texturesFolder",
           FieldKind::Folder,
           {}},
          {"&Level files:", "levelFiles", "browseLevelFiles", "coverage/levelFiles",
           FieldKind::SeveralFiles, kLevelFilters}},
         "C&overage",
         "coverage"},
    };
}

// Where the pickers of a field last ended.
std::string BrowsedKey(const std::string& settingsKey) {
    // Built from the field's settings key, so pages that share a field also share the folder their
    // pickers start in.
    return "browsed/" + settingsKey;
}

// Where the Save dialog of a page last saved a file.
std::string SavedKey(const std::string& caption) {
    // Built from the page's caption instead, so Check and List keep separate places although they
    // share their field.
    return "saved/" + caption;
}

}  // namespace

// Built on the first call and kept for the rest of the program, so references into it stay valid.
const std::vector<CPageLayout>& PageLayouts() {
    static const std::vector<CPageLayout> layouts = MakePageLayouts();
    return layouts;
}

const CPageLayout& PageLayoutOf(PageKind kind) {
    return PageLayouts()[static_cast<std::size_t>(kind)];
}

CPageModel::CPageModel(PageKind kind, CSettingsStore& settings)
    : m_layout(PageLayoutOf(kind)), m_settings(settings), m_fields(m_layout.fields.size()) {}

// Changes the text in memory only; it reaches the settings with SaveFields. The index must be one
// of the page's fields.
void CPageModel::SetField(std::size_t index, const std::string& text) {
    m_fields[index] = text;
}

std::vector<std::string> CPageModel::Paths(std::size_t index) const {
    const std::string& text = m_fields[index];
    if (text.empty()) {
        return {};
    }
    // Only a field for several files is split. In the others the whole text is one path, whatever
    // characters it holds.
    if (m_layout.fields[index].kind == FieldKind::SeveralFiles) {
        return SplitPathList(text);
    }
    return {text};
}

// Checks that no field is empty, not that the paths exist; finding that out is left to the
// operation.
bool CPageModel::CanRun() const {
    for (const std::string& field : m_fields) {
        if (field.empty()) {
            return false;
        }
    }
    return true;
}

void CPageModel::LoadFields() {
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const CFieldLayout& field = m_layout.fields[i];
        std::string text;
        // A key that was never stored leaves the field with the text it has.
        if (!m_settings.Get(field.settingsKey, text)) {
            continue;
        }
        // A text longer than a path (or than the field holds, for a list) is no remembered
        // input: cut, it would name another file.
        const std::size_t longest =
            field.kind == FieldKind::SeveralFiles ? kMaxListLength : kMaxPathLength;
        // The limit itself still passes: a path of 4096 characters is taken, one of 4097 is
        // ignored and the field keeps its text.
        if (text.size() <= longest) {
            m_fields[i] = text;
        }
    }
    // Emptied first, so that a page without a stored result does not go on showing the one in
    // memory.
    m_lastResult.clear();
    m_lastWritten.clear();
    m_lastInput.clear();
    m_settings.Get(ResultKey("text"), m_lastResult);
    m_settings.Get(ResultKey("written"), m_lastWritten);
    m_settings.Get(ResultKey("input"), m_lastInput);
}

void CPageModel::SaveFields() const {
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        m_settings.Set(m_layout.fields[i].settingsKey, m_fields[i]);
    }
}

// Prefers what the field holds: a folder field opens in its own folder, a file field in the folder
// of its first file, so "/lv/A.PHD" starts in "/lv". An empty field falls back on where its picker
// last ended, or on an empty string if nothing is stored.
std::string CPageModel::BrowseStart(std::size_t index) const {
    const std::string& field = m_fields[index];
    if (!field.empty()) {
        return m_layout.fields[index].kind == FieldKind::Folder ? field
                                                                : HoldingFolder(Paths(index)[0]);
    }
    std::string start;
    m_settings.Get(BrowsedKey(m_layout.fields[index].settingsKey), start);
    return start;
}

// Takes the outcome of a picker into the field and remembers the folder for BrowseStart. An empty
// choice changes nothing. The field's new text is not stored here, only the folder.
void CPageModel::Browsed(std::size_t index, const std::vector<std::string>& chosen) {
    if (chosen.empty()) {
        return;
    }
    std::string browsed;  // the folder the picker ended in
    if (m_layout.fields[index].kind == FieldKind::Folder) {
        m_fields[index] = chosen[0];
        browsed = chosen[0];
    } else {
        // Several files become one text, in the form that Paths splits again.
        m_fields[index] = JoinPathList(chosen);
        browsed = HoldingFolder(chosen[0]);
    }
    m_settings.Set(BrowsedKey(m_layout.fields[index].settingsKey), browsed);
}

// A folder saved to earlier wins over m_outputFolder, which RunAction derives from the input.
std::string CPageModel::OutputStart() const {
    std::string saved;
    if (m_settings.Get(SavedKey(m_layout.caption), saved) && !saved.empty()) {
        return saved;
    }
    return m_outputFolder;
}

std::string CPageModel::ResultKey(const char* what) const {
    return "results/" + m_layout.caption + "/" + what;
}

// A newline closes each field, so that moving text between fields changes the result: "ab" and ""
// give "ab\n\n", "a" and "b" give "a\nb\n".
std::string CPageModel::InputText() const {
    std::string text;
    for (const std::string& field : m_fields) {
        text += field;
        text += '\n';
    }
    return text;
}

// True while the stored result still answers for the fields: editing a path makes it stale, and
// typing the old path back makes it current again, unless a run has failed in between.
bool CPageModel::LastResultIsCurrent() const {
    return !m_lastResult.empty() && !m_runFailedSince && m_lastInput == InputText();
}

std::string CPageModel::LastResultLine() const {
    if (m_lastResult.empty()) {
        return "";
    }
    if (!LastResultIsCurrent()) {
        return "Earlier run: " + m_lastResult;
    }
    if (!m_updatedResult.empty() && m_updatedResult != m_lastResult) {
        return "Updated: " + m_updatedResult + " (the report is of the last run)";
    }
    return "Last run: " + m_lastResult;
}

// Runs the operation and files away its outcome. The fields are saved before it starts, so they
// are remembered even if it fails or is cancelled.
OperationStatus CPageModel::Run(CUserInteraction& ui) {
    SaveFields();
    // Stands between the operation and ui, so that the chosen output and the result text can be
    // read after the run.
    CRecordingUi recording(ui);
    const OperationStatus status = RunAction(recording);
    // A result of an earlier run stays, but no longer as the outcome of these fields.
    m_runFailedSince = status != OperationStatus::Succeeded;
    if (status == OperationStatus::Succeeded && !recording.m_chosen.empty()) {
        // Only where a file was saved: a refused output is no place to go back to.
        m_settings.Set(SavedKey(m_layout.caption), HoldingFolder(recording.m_chosen));
    }
    // Text, written path and input are replaced together, in memory and in the settings, so that a
    // later LoadFields finds a matching set.
    if (status == OperationStatus::Succeeded && !recording.m_text.empty()) {
        m_lastResult = recording.m_text;
        m_lastWritten = recording.m_writtenPath;
        m_lastInput = InputText();
        m_settings.Set(ResultKey("text"), m_lastResult);
        m_settings.Set(ResultKey("written"), m_lastWritten);
        m_settings.Set(ResultKey("input"), m_lastInput);
    }
    return status;
}

// A declined question returns before Run, so neither the fields nor the last result are touched.
OperationStatus CPageModel::Run(CUserInteraction& ui, const AskFunction& ask) {
    return PrepareRun(ask) ? Run(ui) : OperationStatus::Cancelled;
}

// Returns false if the person cancels. For a capture folder "/x/Capture" that already is a root,
// the first choice changes the field to "/x"; the second keeps it and allows a root inside the
// root, which ends up as "/x/Capture/Capture".
bool CPageModel::PrepareRun(const AskFunction& ask) {
    m_intoCaptureRoot = false;
    if (m_layout.kind != PageKind::Capture) {
        return true;
    }
    std::string& captureFolder = m_fields[1];
    if (!IsCaptureRoot(captureFolder)) {
        return true;
    }
    const std::string parent = HoldingFolder(captureFolder);
    const int choice =
        ask(captureFolder + " already is a capture root; capture into its parent?",
            {"Capture into " + parent, "Capture into " + JoinPath(captureFolder, "Capture")});
    // Negative stands for no choice, as with the -1 of the dialogs' Ask.
    if (choice < 0) {
        return false;
    }
    if (choice == 0) {
        // A reference into m_fields, so this edits the field itself and Run saves and uses the
        // parent.
        captureFolder = parent;
    } else {
        m_intoCaptureRoot = true;
    }
    return true;
}

OperationStatus CPageModel::RunAction(CUserInteraction& ui) {
    // Set before the operation starts, since it may ask for an output file while running. Input
    // "/p/pack" proposes "/p", beside the pack and not inside it.
    m_outputFolder = Paths(0).empty() ? "" : HoldingFolder(Paths(0)[0]);
    switch (m_layout.kind) {
        case PageKind::Capture: {
            const IntoCaptureRoot intoRoot =
                m_intoCaptureRoot ? IntoCaptureRoot::Allow : IntoCaptureRoot::Refuse;
            // The permission holds for one run: it is copied above and withdrawn here, whatever
            // the outcome, so the next capture must ask again.
            m_intoCaptureRoot = false;
            const OperationStatus status = RunCapture(Paths(0), m_fields[1], ui, intoRoot);
            if (status == OperationStatus::Succeeded) {
                // The capture root just made is what Generate reads next.
                m_settings.Set(kGenerateCaptureFolderKey, JoinPath(m_fields[1], "Capture"));
            }
            return status;
        }
        case PageKind::Generate:
            return RunGenerate(m_fields[0], ui);
        case PageKind::Join:
            return RunJoin(m_fields[0], m_fields[1], ui);
        case PageKind::Check:
            return RunCheck(m_fields[0], ui);
        case PageKind::List:
            return RunList(m_fields[0], ui);
        case PageKind::Coverage: {
            CCoverageResult result;
            const OperationStatus status = RunCoverage(m_fields[0], Paths(1), ui, "", &result);
            // What was held belongs to an earlier run, which these fields did not repeat.
            m_coverage =
                status == OperationStatus::Succeeded ? std::move(result) : CCoverageResult();
            return status;
        }
    }
    return OperationStatus::Failed;
}

// Recomputes the picture of an earlier run without showing messages. It acts only on a Coverage
// page that holds no result, has all fields filled, and whose last result is current and wrote a
// report. A failure is swallowed and reported as false.
bool CPageModel::RestoreCoverage() {
    if (m_layout.kind != PageKind::Coverage || !m_coverage.pages.empty() ||
        !m_coverage.levels.empty() || m_lastWritten.empty() || !LastResultIsCurrent() ||
        !CanRun()) {
        return false;
    }
    CQuietUi ui;
    // Filled separately, so a computation that fails halfway leaves m_coverage as it was.
    CCoverageResult result;
    if (ComputeCoverage(m_fields[0], Paths(1), ui, result) != OperationStatus::Succeeded) {
        return false;
    }
    m_coverage = std::move(result);
    return true;
}

// False has two meanings: with nothing held failure is left alone, and after a failed refresh it
// receives the message. Set failure to empty before the call to tell them apart.
bool CPageModel::RefreshCoverage(const std::set<std::string>& changedFolders,
                                 std::string& failure) {
    if (m_coverage.pages.empty() && m_coverage.levels.empty()) {
        return false;
    }
    CQuietUi ui;
    // Qualified, because the plain name would find this member function instead of the free one.
    if (ostrake::RefreshCoverage(m_coverage, changedFolders, ui) != OperationStatus::Succeeded) {
        failure = ui.m_failure;
        return false;
    }
    m_updatedResult = CoverageResultText(m_coverage);
    return true;
}

std::vector<std::string> CPageModel::WatchedFolders() const {
    return CoverageFolders(m_coverage);
}

// Collects at most maxFiles distinct paths. The first ones met in page order are kept, but the set
// returns them sorted: with a limit of 2, "b", "a", "b", "c" gives "a", "b".
std::vector<std::string> CPageModel::WatchedFiles(std::size_t maxFiles) const {
    std::set<std::string> files;
    for (const CCoveragePage& page : m_coverage.pages) {
        for (const CPackRect& packRect : page.supplied) {
            if (files.size() < maxFiles) {
                files.insert(packRect.path);
            }
        }
    }
    return {files.begin(), files.end()};
}

// Finds the text for the point under the pointer by searching in order of importance; the first
// hit wins, and a point in no entry gives an empty string.
std::string CoverageTipAt(const CCoveragePage& page, int x, int y) {
    const auto contains = [x, y](const CBox& box) {
        // The right and lower edges are outside: a box from 8 to 16 holds 8 to 15, so neighbours
        // that touch never both claim a point.
        return box.m_x0 <= x && x < box.m_x1 && box.m_y0 <= y && y < box.m_y1;
    };
    // The picture outlines unlike images over problems over missing over partly over supplied.
    for (auto it = page.supplied.rbegin(); it != page.supplied.rend(); ++it) {
        if (it->unlike && contains(it->box)) {
            return page.EntryName(it->box) + ": looks unlike what it replaces (likeness " +
                   LikenessText(it->likeness) + "): " + it->path;
        }
    }
    for (auto it = page.rects.rbegin(); it != page.rects.rend(); ++it) {
        if (!it->problem.empty() && contains(it->box)) {
            return page.EntryName(it->box) + ": " + CoverageStatusName(it->status) + "; " +
                   it->problem;
        }
    }
    // The status forms the outer loop, so a missing entry is named before a supplied one that
    // covers the same point, wherever the two stand in the list.
    for (const CoverageStatus status :
         {CoverageStatus::Missing, CoverageStatus::Partly, CoverageStatus::Supplied}) {
        for (auto it = page.rects.rbegin(); it != page.rects.rend(); ++it) {
            if (it->status == status && contains(it->box)) {
                return page.EntryName(it->box) + ": " + CoverageStatusName(status) +
                       (it->problem.empty() ? "" : "; " + it->problem);
            }
        }
    }
    return "";
}

}  // namespace ostrake
