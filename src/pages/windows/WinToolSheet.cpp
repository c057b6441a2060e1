/*
 * Builds the tool's main window as a modeless property sheet and runs its message loop.
 * RunToolSheet calls Create, then Run, which passes messages to Dispatch until the sheet has no
 * current page; Close then stores the page and the window's place in m_settings and destroys the
 * window. SheetProc watches the sheet's size, and OnSize moves the buttons, tabs and pages along
 * with it. The page objects share m_settings and must outlive the window, since its messages reach
 * them by pointer.
 */
#include "pages/windows/WinToolSheet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pages/windows/WinCoveragePage.h"

namespace ostrake {

namespace {

constexpr char kPageKey[] = "window/page";
// The window's place and size: "left top right bottom" in screen pixels.
constexpr char kGeometryKey[] = "window/geometry";

int CALLBACK OnSheetEvent(HWND sheet, UINT event, LPARAM lParam) {
    if (event == PSCB_PRECREATE) {
        // Resizable, with minimize and maximize boxes, and no "?" in the title bar: About is a
        // button of its own.
        auto* layout = reinterpret_cast<DLGTEMPLATE*>(lParam);
        // The template can be changed just at this event, before the window is made from it; the
        // button's text below needs the finished window.
        layout->style |= WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
        layout->style &= ~static_cast<DWORD>(DS_CONTEXTHELP);
        layout->dwExtendedStyle &= ~static_cast<DWORD>(WS_EX_CONTEXTHELP);
    } else if (event == PSCB_INITIALIZED) {
        SetDlgItemTextW(sheet, IDHELP, L"&About");
    }
    return 0;
}

bool HasClass(HWND window, const wchar_t* name) {
    wchar_t found[32] = {};
    // If the call fails, the buffer stays empty and matches no class. A name too long for it is
    // cut off and does not match either.
    GetClassNameW(window, found, static_cast<int>(std::size(found)));
    return lstrcmpiW(found, name) == 0;
}

// Puts window in the middle of the work area of the screen it is on.
void Centre(HWND window) {
    RECT bounds{};
    GetWindowRect(window, &bounds);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        return;
    }
    const RECT& area = monitor.rcWork;
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    // For a window larger than the work area the middle would put its corner off the screen: a
    // width of 1200 in 0 to 1000 gives -100, which max turns into 0.
    SetWindowPos(window, nullptr, std::max(area.left, (area.left + area.right - width) / 2),
                 std::max(area.top, (area.top + area.bottom - height) / 2), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

CWinToolSheet::CWinToolSheet(HICON icon)
    : m_icon(icon), m_title(L"Ostrake v" + WideFromUtf8(OSTRAKE_VERSION)) {
    for (const CPageLayout& layout : PageLayouts()) {
        if (layout.kind == PageKind::Coverage) {
            m_pages.push_back(std::make_unique<CWinCoveragePage>(m_settings));
        } else {
            m_pages.push_back(std::make_unique<CWinPage>(layout.kind, m_settings));
        }
    }
    // The descriptions hold pointers to the pages. These stay valid while m_pages grows because it
    // holds owning pointers, not the pages themselves.
    for (const auto& page : m_pages) {
        m_descriptions.push_back(page->Describe());
    }
}

CWinToolSheet::~CWinToolSheet() {
    // Runs before the members are destroyed, so the window goes while its pages still exist.
    Close();
}

bool CWinToolSheet::Create() {
    std::string shownText;
    m_settings.Get(kPageKey, shownText);
    // Text that is missing or no number gives 0, the first page; an index too high gives the last,
    // so 9 with three pages becomes 2. This needs at least one page.
    const auto shown =
        std::min<std::size_t>(std::strtoul(shownText.c_str(), nullptr, 10), m_pages.size() - 1);
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof(header);
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS | PSH_NOAPPLYNOW | PSH_HASHELP |
                     PSH_USECALLBACK | PSH_NOCONTEXTHELP;
    header.hInstance = GetModuleHandleW(nullptr);
    header.pszCaption = m_title.c_str();
    header.nPages = static_cast<UINT>(m_descriptions.size());
    header.nStartPage = static_cast<UINT>(shown);
    header.ppsp = m_descriptions.data();
    header.pfnCallback = OnSheetEvent;
    const auto sheet = reinterpret_cast<HWND>(PropertySheetW(&header));
    // A modeless sheet returns its window handle; -1 reports an error.
    if (sheet == nullptr || sheet == reinterpret_cast<HWND>(-1)) {
        return false;
    }
    m_sheet = sheet;
    m_current = static_cast<int>(shown);
    if (m_icon != nullptr) {
        SendMessageW(m_sheet, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
        SendMessageW(m_sheet, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
    }
    // This place stands if RestoreGeometry finds nothing to restore.
    Centre(m_sheet);
    RECT bounds{};
    GetWindowRect(m_sheet, &bounds);
    // The size as created becomes the smallest allowed. It and m_client have to be set before the
    // subclass is installed, as SheetProc and OnSize work from them.
    m_minimum = {bounds.right - bounds.left, bounds.bottom - bounds.top};
    GetClientRect(m_sheet, &m_client);
    SetWindowSubclass(m_sheet, SheetProc, 0, reinterpret_cast<DWORD_PTR>(this));
    // Comes after SetWindowSubclass, so that the size change it causes reaches OnSize and the
    // controls follow.
    RestoreGeometry();
    return true;
}

void CWinToolSheet::RestoreGeometry() {
    std::string text;
    RECT saved{};
    if (!m_settings.Get(kGeometryKey, text) ||
        std::sscanf(text.c_str(), "%ld %ld %ld %ld", &saved.left, &saved.top, &saved.right,
                    &saved.bottom) != 4) {
        return;
    }
    // Where it was last time, as far as the screen it was on (or the nearest) still has room.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!GetMonitorInfoW(MonitorFromRect(&saved, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return;
    }
    const RECT& area = monitor.rcWork;
    // The upper limit is never below the minimum, as std::clamp requires, even on a screen smaller
    // than the sheet. With a minimum of 700 and a work area of 1920, a saved width of 2500 becomes
    // 1920.
    const LONG width = std::clamp<LONG>(saved.right - saved.left, m_minimum.cx,
                                        std::max<LONG>(m_minimum.cx, area.right - area.left));
    const LONG height = std::clamp<LONG>(saved.bottom - saved.top, m_minimum.cy,
                                         std::max<LONG>(m_minimum.cy, area.bottom - area.top));
    // Pulls the window back inside: a saved left of 1800 with a width of 800 in 0 to 1920 becomes
    // 1120. The outer max keeps the left edge visible if the window is wider than the area.
    const LONG left = std::max(area.left, std::min(saved.left, area.right - width));
    const LONG top = std::max(area.top, std::min(saved.top, area.bottom - height));
    SetWindowPos(m_sheet, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK CWinToolSheet::SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR /*id*/, DWORD_PTR data) {
    auto* self = reinterpret_cast<CWinToolSheet*>(data);
    switch (message) {
        case WM_GETMINMAXINFO:
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {self->m_minimum.cx,
                                                                     self->m_minimum.cy};
            return 0;
        case WM_SIZE: {
            const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
            // A minimized window has no useful client size. Skipping it keeps m_client at the last
            // real size, so restoring the window moves the controls by the true difference.
            if (wParam != SIZE_MINIMIZED) {
                self->OnSize();
            }
            return result;
        }
        case WM_NCDESTROY:
            RemoveWindowSubclass(window, SheetProc, 0);
            break;
        default:
            break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

void CWinToolSheet::OnSize() {
    RECT client{};
    GetClientRect(m_sheet, &client);
    // Controls move by the change since the last call: from 800 to 900 pixels, the buttons go 100
    // to the right and the tabs get 100 wider. m_client is renewed each time so that no change is
    // counted twice.
    const int dx = client.right - m_client.right;
    const int dy = client.bottom - m_client.bottom;
    m_client = client;
    if (dx == 0 && dy == 0) {
        return;
    }
    const auto placeOf = [this](HWND control) {
        RECT place{};
        GetWindowRect(control, &place);
        MapWindowPoints(nullptr, m_sheet, reinterpret_cast<POINT*>(&place), 2);
        return place;
    };
    // OK, Cancel, About and the hidden Apply.
    for (const int id : {IDOK, IDCANCEL, IDHELP, 0x3021}) {
        if (const HWND button = GetDlgItem(m_sheet, id)) {
            const RECT place = placeOf(button);
            SetWindowPos(button, nullptr, place.left + dx, place.top + dy, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    const HWND tabs = PropSheet_GetTabControl(m_sheet);
    const RECT tabPlace = placeOf(tabs);
    SetWindowPos(tabs, nullptr, 0, 0, tabPlace.right - tabPlace.left + dx,
                 tabPlace.bottom - tabPlace.top + dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Read after the tabs are resized, because it is worked out from their present size.
    const RECT area = PageArea(m_sheet);
    for (const auto& page : m_pages) {
        // A page gets its window when it is first shown. One without a window takes its size
        // later, in its WM_WINDOWPOSCHANGING handling.
        if (page->Window() != nullptr) {
            SetWindowPos(page->Window(), nullptr, area.left, area.top, area.right - area.left,
                         area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    InvalidateRect(m_sheet, nullptr, TRUE);
}

bool CWinToolSheet::Dispatch(MSG& message) {
    if (m_sheet == nullptr) {
        return false;
    }
    // The sheet is modeless so that its loop sees Enter and Escape before the dialog manager,
    // which would press OK or Cancel and close it.
    bool handled = false;
    if (message.message == WM_KEYDOWN &&
        (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE) &&
        (message.hwnd == m_sheet || IsChild(m_sheet, message.hwnd))) {
        // Escape ends here, so it does not close the sheet. Enter is looked at further below.
        handled = true;
        if (message.wParam == VK_RETURN) {
            // The edits are direct children of their page, so the parent of the focused window
            // identifies the page.
            const HWND page = GetParent(message.hwnd);
            const auto owner = std::find_if(m_pages.begin(), m_pages.end(),
                                            [page](const auto& p) { return p->Window() == page; });
            // Enter on a button presses it; anywhere else it does nothing.
            handled = (owner != m_pages.end() && (*owner)->OnEnter(message.hwnd)) ||
                      !HasClass(message.hwnd, WC_BUTTONW);
        }
    }
    if (!handled && !PropSheet_IsDialogMessage(m_sheet, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // A modeless sheet does not destroy itself on OK or Cancel; it reports that it has ended by
    // having no current page. Close then uses m_current, remembered after the previous message,
    // because the sheet can no longer tell.
    const HWND page = PropSheet_GetCurrentPageHwnd(m_sheet);
    if (page == nullptr) {
        Close();
        return false;
    }
    m_current = PropSheet_HwndToIndex(m_sheet, page);
    return true;
}

void CWinToolSheet::Run() {
    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 for an error, and both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0 && Dispatch(message)) {
    }
}

void CWinToolSheet::Close() {
    // Dispatch may already have closed the sheet when the destructor calls this again.
    if (m_sheet == nullptr) {
        return;
    }
    // An index of -1 means the page could not be found, and then neither its fields nor its number
    // are stored.
    if (m_current >= 0 && static_cast<std::size_t>(m_current) < m_pages.size()) {
        m_pages[static_cast<std::size_t>(m_current)]->Model().SaveFields();
        m_settings.Set(kPageKey, std::to_string(m_current));
    }
    RECT bounds{};
    // A minimized or maximized window's bounds are not its normal ones, so the place stored
    // earlier is kept.
    if (!IsIconic(m_sheet) && !IsZoomed(m_sheet) && GetWindowRect(m_sheet, &bounds)) {
        m_settings.Set(kGeometryKey,
                       std::to_string(bounds.left) + " " + std::to_string(bounds.top) + " " +
                           std::to_string(bounds.right) + " " + std::to_string(bounds.bottom));
    }
    DestroyWindow(m_sheet);
    m_sheet = nullptr;
}

int RunToolSheet(HICON icon) {
    CWinToolSheet sheet(icon);
    if (!sheet.Create()) {
        // Nonzero tells the caller that no window could be made.
        return 1;
    }
    sheet.Run();
    return 0;
}

}  // namespace ostrake
