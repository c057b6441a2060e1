/*
 * Connects a page's controls with m_model in both directions. PageProc finds the object behind a
 * window and OnMessage hands events to the handlers: typing, browsing and dropping change the
 * model, and FieldsToEdits brings its texts back to the edits. OnInitPage makes the controls with
 * placeholder places, and Layout then moves them, again after each size change. OnAction runs the
 * operation inside the click's own handler, so m_running guards against messages that the progress
 * window lets through meanwhile.
 */
#include "pages/windows/WinPage.h"

#include <shellapi.h>

#include <algorithm>
#include <exception>

#include "pages/model/PathList.h"
#include "pages/windows/WinDialogs.h"
#include "pages/windows/WinInteraction.h"

namespace ostrake {

namespace {

// Control ids: a field row's edit and Browse button, then the page's own controls.
int EditId(std::size_t index) {
    // Row 0 has ids 1000 and 1001, row 1 has 1010 and 1011. Labels count up from kGroupId + 1, so
    // nine rows fit: a tenth row's edit would get 1090, the group's id.
    return 1000 + static_cast<int>(index) * 10;
}
int BrowseId(std::size_t index) {
    return EditId(index) + 1;
}
constexpr int kGroupId = 1090;
constexpr int kActionId = 1100;
constexpr int kLastResultId = 1101;

// The rows' columns in dialog units: labels right-aligned up to the edit fields, Browse at the
// right edge of the group.
constexpr int kMargin = 7;
constexpr int kLabelLeft = 12;
constexpr int kEditLeft = 78;
constexpr int kButtonWidth = 50;
constexpr int kRowHeight = 14;
constexpr int kFirstRowTop = 19;
constexpr int kRowStep = 17;

int RowTop(std::size_t row) {
    return kFirstRowTop + static_cast<int>(row) * kRowStep;
}

}  // namespace

// m_caption reads the model's layout, which works because m_model is declared, and so built,
// before it.
CWinPage::CWinPage(PageKind kind, CSettingsStore& settings)
    : m_model(kind, settings),
      m_template(DialogTemplate(kPageWidth, kPageHeight, WS_CHILD | WS_DISABLED | WS_CAPTION)),
      m_caption(WideFromUtf8(m_model.Layout().caption)) {}

// The description points into m_template and m_caption and at this object, so none of them may
// change or move while the sheet uses it.
PROPSHEETPAGEW CWinPage::Describe() {
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof(page);
    // The sheet's Help button is its About button, so every page asks for it.
    page.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE | PSP_HASHELP;
    page.hInstance = GetModuleHandleW(nullptr);
    page.pResource = reinterpret_cast<const DLGTEMPLATE*>(m_template.data());
    page.pszTitle = m_caption.c_str();
    page.pfnDlgProc = PageProc;
    page.lParam = reinterpret_cast<LPARAM>(this);
    return page;
}

RECT PageArea(HWND sheet) {
    // The tab control's window rectangle goes from screen to sheet coordinates first;
    // TabCtrl_AdjustRect then takes off the tab strip and borders.
    const HWND tabs = PropSheet_GetTabControl(sheet);
    RECT area{};
    GetWindowRect(tabs, &area);
    MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&area), 2);
    TabCtrl_AdjustRect(tabs, FALSE, &area);
    return area;
}

int CWinPage::LastResultTop() const {
    // The row after the last field is the action button's. With two fields it starts at 19 + 2 *
    // 17 = 53, the group ends at 53 + 14 + 7 = 74, and this line starts at 53 + 14 + 14 + 4 = 85.
    return RowTop(m_model.FieldCount()) + kRowHeight + 2 * kMargin + 4;
}

int CWinPage::ContentTop() const {
    // The line is 18 units high in Layout, which leaves a gap of 4.
    return LastResultTop() + 22;
}

void CWinPage::OnInitPage() {
    const CPageLayout& layout = m_model.Layout();
    // Real places come from LayoutInClientArea at the end, when the vectors Layout walks through
    // are filled.
    const RECT placeholder{0, 0, 10, 10};
    m_group = AddControl(m_page, WC_BUTTONW, WideFromUtf8(layout.groupText), BS_GROUPBOX, kGroupId,
                         placeholder);
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        m_labels.push_back(AddControl(m_page, WC_STATICW, WideFromUtf8(layout.fields[i].label),
                                      SS_RIGHT, static_cast<int>(kGroupId + 1 + i), placeholder));
        m_edits.push_back(AddControl(m_page, WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL, EditId(i),
                                     placeholder, WS_EX_CLIENTEDGE));
        // Alt+B browses for the first row, Alt+R for the second.
        m_browses.push_back(AddControl(m_page, WC_BUTTONW, i == 0 ? L"&Browse" : L"B&rowse",
                                       WS_TABSTOP, BrowseId(i), placeholder));
    }
    m_action = AddControl(m_page, WC_BUTTONW, WideFromUtf8(layout.actionCaption),
                          WS_TABSTOP | WS_DISABLED, kActionId, placeholder);
    m_lastResult =
        AddControl(m_page, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX, kLastResultId, placeholder);
    DragAcceptFiles(m_page, TRUE);
    m_model.LoadFields();
    FieldsToEdits();
    LayoutInClientArea();
}

void CWinPage::LayoutInClientArea() {
    // The client size in dialog units, through the page's own scale.
    RECT client{};
    GetClientRect(m_page, &client);
    // Maps 1000 units to pixels and works back from that. If they come to 1750 pixels, a client
    // width of 700 is 700 * 1000 / 1750 = 400 units. A scale of zero would divide by zero, hence
    // the check.
    RECT scale{0, 0, 1000, 1000};
    MapDialogRect(m_page, &scale);
    if (scale.right <= 0 || scale.bottom <= 0) {
        return;
    }
    Layout(static_cast<int>(client.right * 1000 / scale.right),
           static_cast<int>(client.bottom * 1000 / scale.bottom));
}

void CWinPage::Layout(int width, int /*height*/) {
    // A narrower page is laid out as if it had the smallest width. At 400 units the edits end at
    // 400 - 7 - 6 - 50 - 4 = 333 and Browse runs from 337 to 387, 6 units inside the group's right
    // edge at 393.
    width = std::max<int>(width, kPageWidth);
    const int editRight = width - kMargin - 6 - kButtonWidth - 4;
    const int browseLeft = editRight + 4;
    const std::size_t rows = m_edits.size();
    MoveControl(m_page, m_group,
                {kMargin, kMargin, width - kMargin, RowTop(rows) + kRowHeight + kMargin});
    for (std::size_t i = 0; i < rows; ++i) {
        const int top = RowTop(i);
        MoveControl(m_page, m_labels[i], {kLabelLeft, top + 3, kEditLeft - 4, top + 12});
        MoveControl(m_page, m_edits[i], {kEditLeft, top, editRight, top + kRowHeight});
        MoveControl(m_page, m_browses[i],
                    {browseLeft, top, browseLeft + kButtonWidth, top + kRowHeight});
    }
    // Centres the button under the edit fields, not under the page: (78 + 333 - 50) / 2 = 180 at
    // the smallest width.
    const int actionLeft = (kEditLeft + editRight - kButtonWidth) / 2;
    MoveControl(m_page, m_action,
                {actionLeft, RowTop(rows), actionLeft + kButtonWidth, RowTop(rows) + kRowHeight});
    const int lastTop = LastResultTop();
    MoveControl(m_page, m_lastResult, {kMargin, lastTop, width - kMargin, lastTop + 18});
}

void CWinPage::FieldsToEdits() {
    // Setting an edit's text reports a change; the model must not read edits not set yet.
    m_settingEdits = true;
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        SetWindowTextW(m_edits[i], ShownText(m_model.Field(i)).c_str());
        // A long text shows from its start.
        SendMessageW(m_edits[i], EM_SETSEL, 0, 0);
        SendMessageW(m_edits[i], EM_SCROLLCARET, 0, 0);
    }
    m_settingEdits = false;
    // OnEditChanged did nothing while the flag was set, so the button and the last result's line
    // are brought up to date here, once for all the edits.
    UpdateControls();
    ShowLastResult();
}

void CWinPage::UpdateControls() {
    EnableWindow(m_action, m_model.CanRun() && !m_running);
}

void CWinPage::ShowLastResult() {
    const std::string line = m_model.LastResultLine();
    SetWindowTextW(m_lastResult, WideFromUtf8(line).c_str());
    ShowWindow(m_lastResult, line.empty() ? SW_HIDE : SW_SHOW);
    // Called on every refresh, even when the line is the same as before, so an override must stand
    // being called repeatedly.
    OnLastResultChanged();
}

void CWinPage::OnEditChanged(std::size_t index) {
    if (m_settingEdits) {
        return;
    }
    // The model follows each change of text, so the button's state and the result line can be
    // judged again at once.
    m_model.SetField(index, TextFromShown(WindowText(m_edits[index])));
    UpdateControls();
    ShowLastResult();
}

bool CWinPage::OnEnter(HWND focus) {
    if (!IsWindowVisible(m_page)) {
        return false;
    }
    for (const HWND edit : m_edits) {
        if (edit == focus) {
            if (IsWindowEnabled(m_action)) {
                OnAction();
            }
            // Enter counts as handled even with the action button disabled; otherwise the sheet
            // would go on looking for something to do with it.
            return true;
        }
    }
    return false;
}

void CWinPage::OnBrowse(std::size_t index) {
    const CFieldLayout& field = m_model.Layout().fields[index];
    const std::string start = m_model.BrowseStart(index);
    std::vector<std::string> chosen;
    if (field.kind == FieldKind::Folder) {
        std::string folder;
        // Leaving a picker without a choice returns before Browsed, so the model and the edits
        // stay as they were.
        if (!ChooseFolder(m_page, start, folder)) {
            return;
        }
        chosen.push_back(folder);
    } else if (!ChooseOpenFiles(m_page, field.nameFilters, start,
                                field.kind == FieldKind::SeveralFiles, chosen)) {
        return;
    }
    m_model.Browsed(index, chosen);
    FieldsToEdits();
}

void CWinPage::OnDrop(HDROP drop) {
    POINT point{};
    DragQueryPoint(drop, &point);
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    std::vector<std::string> paths;
    for (UINT i = 0; i < count; ++i) {
        // The first call gives the length without the terminating null, so one more character is
        // reserved. The second returns the count copied, again without the null, and resize cuts
        // the spare one: a path of 4 characters uses a buffer of 5 and ends at 4.
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(TextFromShown(path));
    }
    // Frees the drop's memory, so the point and the paths have to be read before this.
    DragFinish(drop);
    // The row under the point takes the paths: one, or several where the field holds a list.
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        // A row's band is taller than its edit: the first covers 19 - 8 + 7 = 18 to 19 + 8 + 7 =
        // 34 units, the second 35 to 51. Its right edge is set to the client width after the
        // mapping, so a drop on the label or on Browse counts as well.
        RECT row{0, RowTop(i) - kRowStep / 2 + kRowHeight / 2, 0,
                 RowTop(i) + kRowStep / 2 + kRowHeight / 2};
        MapDialogRect(m_page, &row);
        RECT client{};
        GetClientRect(m_page, &client);
        row.right = client.right;
        if (!PtInRect(&row, point)) {
            continue;
        }
        const bool several = m_model.Layout().fields[i].kind == FieldKind::SeveralFiles;
        // Several files dropped on a field that holds one are ignored as a whole rather than cut
        // to the first.
        if (paths.empty() || (paths.size() > 1 && !several)) {
            return;
        }
        m_model.SetField(i, JoinPathList(paths));
        FieldsToEdits();
        SetFocus(m_edits[i]);
        return;
    }
}

void CWinPage::OnAction() {
    // The progress window's message handling can deliver another click or Enter while Run is still
    // on the stack; m_running stops a second run inside the first.
    if (m_running || !m_model.CanRun()) {
        return;
    }
    m_running = true;
    UpdateControls();
    const HWND sheet = GetParent(m_page);
    // Stays Failed if Run throws, and AfterRun then gets that value.
    OperationStatus status = OperationStatus::Failed;
    std::string escaped;
    try {
        // Lives inside the try block, so its destructor has closed the progress window and enabled
        // the sheet before the failure message below appears.
        CWinInteraction ui(sheet, [this] { return m_model.OutputStart(); });
        status = m_model.Run(
            ui, [sheet](const std::string& text, const std::vector<std::string>& choices) {
                return Ask(sheet, text, choices);
            });
    } catch (const std::exception& e) {
        // Nothing may leave a window procedure: the run failed, and says why.
        escaped = e.what();
    }
    if (!escaped.empty()) {
        ShowMessage(sheet, escaped, MessageKind::Failure, "");
    }
    // Cleared before FieldsToEdits, whose UpdateControls would otherwise leave the action button
    // disabled.
    m_running = false;
    // A capture may have changed its folder to the capture root's parent.
    FieldsToEdits();
    // A derived page hears of the result line twice: from FieldsToEdits before this call, and from
    // ShowLastResult after it, when AfterRun's own changes are in place.
    AfterRun(status);
    ShowLastResult();
}

void CWinPage::OnCommand(int id, int code) {
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        if (id == EditId(i) && code == EN_CHANGE) {
            OnEditChanged(i);
            return;
        }
        if (id == BrowseId(i) && code == BN_CLICKED) {
            OnBrowse(i);
            return;
        }
    }
    if (id == kActionId && code == BN_CLICKED) {
        OnAction();
    }
}

bool CWinPage::OnControlNotify(NMHDR& /*header*/, LRESULT& /*result*/) {
    return false;
}

INT_PTR CWinPage::OnOtherMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    return FALSE;
}

INT_PTR CWinPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        case WM_DROPFILES:
            OnDrop(reinterpret_cast<HDROP>(wParam));
            return TRUE;
        case WM_SIZE:
            LayoutInClientArea();
            // FALSE lets the dialog's default handling go on after the controls are placed.
            return FALSE;
        case WM_WINDOWPOSCHANGING: {
            // The sheet places a page in the size it had when made; the page fills the sheet's
            // page area as it is now.
            auto& position = *reinterpret_cast<WINDOWPOS*>(lParam);
            // Changes that keep the size, such as showing or reordering, pass unaltered.
            if ((position.flags & SWP_NOSIZE) == 0) {
                const RECT area = PageArea(GetParent(m_page));
                position.x = area.left;
                position.y = area.top;
                position.cx = area.right - area.left;
                position.cy = area.bottom - area.top;
            }
            return FALSE;
        }
        case WM_NOTIFY: {
            auto& header = *reinterpret_cast<NMHDR*>(lParam);
            LRESULT result = 0;
            switch (header.code) {
                case PSN_SETACTIVE: {
                    // Pages that share a field show what another page last had in it.
                    m_model.LoadFields();
                    FieldsToEdits();
                    // Focus starts in the first field, unless the tab strip holds it (arrow
                    // keys there keep moving between pages).
                    const HWND sheet = GetParent(m_page);
                    if (GetFocus() != PropSheet_GetTabControl(sheet) && !m_edits.empty()) {
                        // Posted rather than sent, so the sheet finishes switching pages before
                        // the focus moves. TRUE says that wParam is the control itself, not a
                        // direction.
                        PostMessageW(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_edits[0]),
                                     TRUE);
                    }
                    break;
                }
                case PSN_KILLACTIVE:
                    // The page being left gets this before the next page's PSN_SETACTIVE, so the
                    // LoadFields there finds these values.
                    m_model.SaveFields();
                    break;
                case PSN_HELP:
                    ShowAbout(GetParent(m_page));
                    break;
                default:
                    // Other notifications are offered to the derived page, provided they come from
                    // a direct child of this page.
                    if (header.hwndFrom != nullptr && GetParent(header.hwndFrom) == m_page &&
                        OnControlNotify(header, result)) {
                        SetWindowLongPtrW(m_page, DWLP_MSGRESULT, result);
                        return TRUE;
                    }
                    return FALSE;
            }
            // A dialog procedure's return value just says whether the message was handled; the
            // answer itself goes through DWLP_MSGRESULT. Zero lets the sheet go on with the page
            // change.
            SetWindowLongPtrW(m_page, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        default:
            return OnOtherMessage(message, wParam, lParam);
    }
}

INT_PTR CALLBACK CWinPage::PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // For a property page lParam points to its PROPSHEETPAGEW, whose own lParam is the object
        // that Describe put there.
        auto* self = reinterpret_cast<CWinPage*>(reinterpret_cast<PROPSHEETPAGEW*>(lParam)->lParam);
        SetWindowLongPtrW(page, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        // Must be set before OnInitPage, which uses it as the parent of the controls.
        self->m_page = page;
        self->OnInitPage();
        return TRUE;
    }
    auto* self = reinterpret_cast<CWinPage*>(GetWindowLongPtrW(page, GWLP_USERDATA));
    // Messages that arrive before WM_INITDIALOG find no object yet and get the default handling.
    return self == nullptr ? FALSE : self->OnMessage(message, wParam, lParam);
}

}  // namespace ostrake
