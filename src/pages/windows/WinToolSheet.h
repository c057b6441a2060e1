// The Windows window: the property sheet "Ostrake v1.07" with the six pages, OK, Cancel and
// About, run until it closes. It can be resized, and grows for the Coverage page's results. Enter
// in a field runs the page's action; neither Enter nor Escape closes the sheet. The page shown
// last comes back the next time, in the window's last place and size.
#pragma once

#include <memory>
#include <vector>

#include "pages/windows/RegistrySettings.h"
#include "pages/windows/WinPage.h"

namespace ostrake {

class CWinToolSheet {
public:
    explicit CWinToolSheet(HICON icon);
    // Remembers the fields of the page shown and which page it is, and destroys the window.
    ~CWinToolSheet();
    CWinToolSheet(const CWinToolSheet&) = delete;
    CWinToolSheet& operator=(const CWinToolSheet&) = delete;

    // Makes the sheet and shows it in the middle of the screen; false when it cannot be made
    // (no display).
    bool Create();
    HWND Window() const { return m_sheet; }
    // Handles one message of the thread's queue as the sheet's loop does: Enter in a field runs
    // the page's action, Enter elsewhere and Escape do nothing. False once the sheet closed (OK,
    // Cancel or the close box).
    bool Dispatch(MSG& message);
    // Handles messages until the sheet closed.
    void Run();

private:
    static LRESULT CALLBACK SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR data);
    // The sheet changed size: its buttons keep to the bottom right, the tabs and the pages fill
    // the rest.
    void OnSize();
    void RestoreGeometry();
    void Close();

    HICON m_icon;
    CRegistrySettings m_settings;
    std::vector<std::unique_ptr<CWinPage>> m_pages;
    std::vector<PROPSHEETPAGEW> m_descriptions;
    std::wstring m_title;
    HWND m_sheet = nullptr;
    int m_current = 0;
    SIZE m_minimum{};  // the window's size when made, the smallest it may get
    RECT m_client{};
};

// Shows the sheet and returns when the person closed it: 0, or 1 when it could not be made.
int RunToolSheet(HICON icon);

}  // namespace ostrake
