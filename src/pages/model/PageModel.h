// CPageModel: one tool page without its toolkit: its fields and the paths they hold, the enable
// rule of its action, the remembered values, its last result and the operation it runs. The Qt
// pages and the Windows sheet draw it; neither decides any of this itself.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "coverage/Coverage.h"
#include "interaction/UserInteraction.h"

namespace ostrake {

// The window's remembered values: one text per key ("capture/folder"). The Qt window keeps them
// in its settings file, the Windows window under the user's registry key.
class CSettingsStore {
public:
    virtual ~CSettingsStore() = default;
    // False, leaving value unchanged, when nothing is remembered under key.
    virtual bool Get(const std::string& key, std::string& value) const = 0;
    virtual void Set(const std::string& key, const std::string& value) = 0;
};

enum class FieldKind {
    Folder,       // one folder
    File,         // one file
    SeveralFiles  // one or more files, as a path list (PathList.h)
};

// One row of a page: label, edit field and Browse button.
struct CFieldLayout {
    std::string label;        // with its mnemonic: "&Level File:"
    std::string name;         // the edit field's name: "levelFile"
    std::string browseName;   // the Browse button's name: "browseLevelFile"
    std::string settingsKey;  // pages whose fields share a key show one text
    FieldKind kind;
    // The file pickers' filters, "Level File (*.phd *.tub)"; none: every file is shown.
    std::vector<std::string> nameFilters;
};

enum class PageKind { Capture, Generate, Join, Check, List, Coverage };

struct CPageLayout {
    PageKind kind;
    std::string caption;    // the tab's caption: "Capture"
    std::string groupText;  // the group box around the rows
    std::vector<CFieldLayout> fields;
    std::string actionCaption;  // with its mnemonic: "&Capture"
    std::string actionName;     // "capture"
};

// The six pages in the order of the window's tabs, Capture first.
const std::vector<CPageLayout>& PageLayouts();
const CPageLayout& PageLayoutOf(PageKind kind);

// The settings key under which Generate's capture folder is remembered; a capture offers its
// capture root there.
inline constexpr char kGenerateCaptureFolderKey[] = "generate/captureFolder";

// A question with a choice of answers: the index of the one taken, or -1 for Cancel.
using AskFunction =
    std::function<int(const std::string& text, const std::vector<std::string>& choices)>;

class CPageModel {
public:
    CPageModel(PageKind kind, CSettingsStore& settings);

    const CPageLayout& Layout() const { return m_layout; }
    PageKind Kind() const { return m_layout.kind; }

    // The fields' texts, exactly as typed; index follows Layout().fields.
    std::size_t FieldCount() const { return m_fields.size(); }
    const std::string& Field(std::size_t index) const { return m_fields[index]; }
    void SetField(std::size_t index, const std::string& text);
    // The paths a field stands for: a path list's paths for SeveralFiles, else the text as one
    // path; none when the field is empty.
    std::vector<std::string> Paths(std::size_t index) const;

    // The enable rule: whether the action may run with the fields as they are (every field
    // holds some text; blanks count).
    bool CanRun() const;

    // Takes the remembered texts (a field never remembered, or remembered longer than a path
    // can be, keeps its own) and the last result; SaveFields remembers the fields.
    void LoadFields();
    void SaveFields() const;

    // Where field index's picker opens: the folder it points to (a file's folder), else where
    // that field's picker last ended; "" when neither.
    std::string BrowseStart(std::size_t index) const;
    // The picker of field index returned chosen (one folder, or files): fills the field and
    // remembers where the picker ended.
    void Browsed(std::size_t index, const std::vector<std::string>& chosen);
    // Where the running operation's Save dialog opens: where this page last saved, else the
    // folder that holds the input.
    std::string OutputStart() const;

    // The result message of the last successful run, the file or folder it wrote, and whether
    // it is current: the fields still hold that run's input and no run failed or was cancelled
    // since. Remembered across restarts.
    const std::string& LastResult() const { return m_lastResult; }
    const std::string& LastWrittenPath() const { return m_lastWritten; }
    bool LastResultIsCurrent() const;
    // "Last run: TEXT" while current, "Earlier run: TEXT" otherwise; "" without a result. Once
    // a held coverage was worked out again after the pack changed and says something else:
    // "Updated: NEW (the report is of the last run)".
    std::string LastResultLine() const;

    // Asks through ask what a run needs decided before it starts (capturing into a capture
    // root: into its parent instead?). False when the person cancelled: then there is no run.
    // Fields may change (the capture folder, when the person chose its parent).
    bool PrepareRun(const AskFunction& ask);
    // Remembers the fields, then runs the page's operation with ui (after PrepareRun).
    OperationStatus Run(CUserInteraction& ui);
    // PrepareRun, then Run: Cancelled without a run when the person cancelled a question.
    OperationStatus Run(CUserInteraction& ui, const AskFunction& ask);

    // Coverage: the result of the last run, empty after a failed or cancelled one.
    const CCoverageResult& Coverage() const { return m_coverage; }
    // Works the last run out again without messages or a report when the fields are those of
    // that run and no result is held (after a restart); true when a result is now held.
    bool RestoreCoverage();
    // Works the result out again for the pack folders that changed (RefreshCoverage); on
    // failure false with its text in failure, the result left as it was.
    bool RefreshCoverage(const std::set<std::string>& changedFolders, std::string& failure);
    // What to watch while a result is held: its pack folders, and up to maxFiles image files.
    std::vector<std::string> WatchedFolders() const;
    std::vector<std::string> WatchedFiles(std::size_t maxFiles) const;

private:
    std::string InputText() const;
    std::string ResultKey(const char* what) const;
    OperationStatus RunAction(CUserInteraction& ui);

    CPageLayout m_layout;
    CSettingsStore& m_settings;
    std::vector<std::string> m_fields;
    std::string m_lastResult;
    std::string m_lastWritten;
    std::string m_lastInput;
    bool m_runFailedSince = false;
    std::string m_outputFolder;  // the folder holding the running operation's input
    bool m_intoCaptureRoot = false;
    CCoverageResult m_coverage;
    std::string m_updatedResult;  // the held coverage's result text after a refresh
};

// The text a picture of page shows for the page pixel (x, y): "KEY\(x0--x1)(y0--y1): missing",
// what is wrong with the file that supplies it, or for an unlike image its likeness and file;
// where rectangles overlap, the one outlined on top. "" for none.
std::string CoverageTipAt(const CCoveragePage& page, int x, int y);

}  // namespace ostrake
