// CWinPage: one page of the Windows sheet drawing its CPageModel: a group box with a row per
// field (label, edit field, Browse), the action button under them, enabled by the model's rule,
// and the last result's line. Fields take typed text, the pickers' choice and files dropped
// from Explorer; Enter in a field presses the action button (the sheet's message loop calls
// OnEnter). Pages whose content goes beyond that (Coverage) derive from it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pages/model/PageModel.h"
#include "pages/windows/WinUi.h"

namespace ostrake {

// The pages' smallest size in dialog units: the sheet starts at it and may grow (the Coverage
// page grows it to show its results); the pages lay themselves out in whatever size it has.
inline constexpr short kPageWidth = 400;
inline constexpr short kPageHeight = 110;

// Where the pages of sheet lie, in its client coordinates: the tab control's display area.
RECT PageArea(HWND sheet);

class CWinPage {
public:
    CWinPage(PageKind kind, CSettingsStore& settings);
    virtual ~CWinPage() = default;
    CWinPage(const CWinPage&) = delete;
    CWinPage& operator=(const CWinPage&) = delete;

    // The page's description for PropertySheetW; this object must outlive the sheet.
    PROPSHEETPAGEW Describe();
    HWND Window() const { return m_page; }
    CPageModel& Model() { return m_model; }

    // Enter in focus: when focus is one of this page's fields, presses the action button if it
    // is enabled and returns true.
    bool OnEnter(HWND focus);
    // The edit fields show the model's texts (after LoadFields, a run or a drop).
    void FieldsToEdits();

protected:
    // Makes the controls; a derived page adds its own after calling this.
    virtual void OnInitPage();
    // Places the controls in the page's size, in dialog units; a derived page places its own
    // after calling this.
    virtual void Layout(int width, int height);
    void LayoutInClientArea();
    virtual void OnCommand(int id, int code);
    // A notification from one of the page's own controls; true when handled, with its result.
    virtual bool OnControlNotify(NMHDR& header, LRESULT& result);
    virtual INT_PTR OnOtherMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // After a run, and after the last result or its currency changed.
    virtual void AfterRun(OperationStatus /*status*/) {}
    virtual void OnLastResultChanged() {}
    // The first free place under the last result's line, in dialog units.
    int ContentTop() const;
    // The last result's line; pages that put a button beside it make it narrower.
    HWND LastResultLine() const { return m_lastResult; }
    int LastResultTop() const;
    // Shows the model's last result line again (after it changed without a run).
    void ShowLastResult();
    // True while the page's operation runs (the progress window handles messages meanwhile).
    bool Running() const { return m_running; }

    HWND m_page = nullptr;
    CPageModel m_model;

private:
    static INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnEditChanged(std::size_t index);
    void OnBrowse(std::size_t index);
    void OnAction();
    void OnDrop(HDROP drop);
    void UpdateControls();

    std::vector<DWORD> m_template;
    std::wstring m_caption;
    HWND m_group = nullptr;
    std::vector<HWND> m_labels;
    std::vector<HWND> m_edits;
    std::vector<HWND> m_browses;
    HWND m_action = nullptr;
    HWND m_lastResult = nullptr;
    bool m_settingEdits = false;
    bool m_running = false;
};

}  // namespace ostrake
