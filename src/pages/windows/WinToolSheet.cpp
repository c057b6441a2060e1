#include "pages/windows/WinToolSheet.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "pages/windows/RegistrySettings.h"
#include "pages/windows/WinCoveragePage.h"
#include "pages/windows/WinPage.h"

namespace ostrake {

namespace {

constexpr char kPageKey[] = "window/page";

HICON g_icon = nullptr;

int CALLBACK OnSheetEvent(HWND sheet, UINT event, LPARAM lParam) {
    if (event == PSCB_PRECREATE) {
        // A minimize box, and no "?" in the title bar: About is a button of its own.
        auto* layout = reinterpret_cast<DLGTEMPLATE*>(lParam);
        layout->style |= WS_MINIMIZEBOX;
        layout->style &= ~static_cast<DWORD>(DS_CONTEXTHELP);
        layout->dwExtendedStyle &= ~static_cast<DWORD>(WS_EX_CONTEXTHELP);
    } else if (event == PSCB_INITIALIZED) {
        SetDlgItemTextW(sheet, IDHELP, L"&About");
        SendMessageW(sheet, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(g_icon));
        SendMessageW(sheet, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(g_icon));
    }
    return 0;
}

bool HasClass(HWND window, const wchar_t* name) {
    wchar_t found[32] = {};
    GetClassNameW(window, found, static_cast<int>(std::size(found)));
    return lstrcmpiW(found, name) == 0;
}

}  // namespace

int RunToolSheet(HICON icon) {
    g_icon = icon;
    CRegistrySettings settings;
    std::vector<std::unique_ptr<CWinPage>> pages;
    for (const CPageSpec& spec : PageSpecs()) {
        if (spec.kind == PageKind::Coverage) {
            pages.push_back(std::make_unique<CWinCoveragePage>(settings));
        } else {
            pages.push_back(std::make_unique<CWinPage>(spec.kind, settings));
        }
    }
    std::vector<PROPSHEETPAGEW> descriptions;
    for (const auto& page : pages) {
        descriptions.push_back(page->Describe());
    }
    std::string shownText;
    settings.Get(kPageKey, shownText);
    const UINT shown =
        std::min<UINT>(static_cast<UINT>(std::strtoul(shownText.c_str(), nullptr, 10)),
                       static_cast<UINT>(pages.size() - 1));

    const std::wstring title = L"Ostrake v" + WideFromUtf8(OSTRAKE_VERSION);
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof(header);
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS | PSH_NOAPPLYNOW | PSH_HASHELP |
                     PSH_USECALLBACK | PSH_NOCONTEXTHELP;
    header.hInstance = GetModuleHandleW(nullptr);
    header.pszCaption = title.c_str();
    header.nPages = static_cast<UINT>(descriptions.size());
    header.nStartPage = shown;
    header.ppsp = descriptions.data();
    header.pfnCallback = OnSheetEvent;
    const auto sheet = reinterpret_cast<HWND>(PropertySheetW(&header));
    if (sheet == nullptr || sheet == reinterpret_cast<HWND>(-1)) {
        return 1;
    }

    // In the middle of the screen it starts on.
    RECT window{};
    GetWindowRect(sheet, &window);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (GetMonitorInfoW(MonitorFromWindow(sheet, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        const RECT& area = monitor.rcWork;
        const int width = window.right - window.left;
        const int height = window.bottom - window.top;
        SetWindowPos(sheet, nullptr, std::max(area.left, (area.left + area.right - width) / 2),
                     std::max(area.top, (area.top + area.bottom - height) / 2), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // The sheet is modeless so that this loop sees Enter and Escape before the dialog manager,
    // which would press OK or Cancel and close it.
    int current = static_cast<int>(shown);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_KEYDOWN &&
            (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE) &&
            (message.hwnd == sheet || IsChild(sheet, message.hwnd))) {
            if (message.wParam == VK_ESCAPE) {
                continue;
            }
            const HWND page = GetParent(message.hwnd);
            const auto owner = std::find_if(pages.begin(), pages.end(),
                                            [page](const auto& p) { return p->Window() == page; });
            if (owner != pages.end() && (*owner)->OnEnter(message.hwnd)) {
                continue;
            }
            // Enter on a button presses it; anywhere else it does nothing.
            if (!HasClass(message.hwnd, WC_BUTTONW)) {
                continue;
            }
        }
        if (!PropSheet_IsDialogMessage(sheet, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        const HWND page = PropSheet_GetCurrentPageHwnd(sheet);
        if (page == nullptr) {
            break;  // OK, Cancel or the close box
        }
        current = PropSheet_HwndToIndex(sheet, page);
    }
    if (current >= 0 && static_cast<std::size_t>(current) < pages.size()) {
        pages[static_cast<std::size_t>(current)]->Model().SaveFields();
        settings.Set(kPageKey, std::to_string(current));
    }
    DestroyWindow(sheet);
    return 0;
}

}  // namespace ostrake
