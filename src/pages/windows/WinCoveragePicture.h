// CWinCoveragePicture: the picture of one coverage page at twice its size (more on a screen of
// more dots per inch), its own pixels or with the pack, its rectangles outlined by status; it
// scrolls, and hovering a rectangle shows its entry name and status in a tooltip.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coverage/Coverage.h"
#include "pages/windows/WinUi.h"

namespace ostrake {

class CWinCoveragePicture {
public:
    // Makes the picture window as a child of parent with the given id.
    CWinCoveragePicture(HWND parent, int id);
    CWinCoveragePicture(const CWinCoveragePicture&) = delete;
    CWinCoveragePicture& operator=(const CWinCoveragePicture&) = delete;

    HWND Window() const { return m_window; }
    // Shows page (null: nothing); the page must outlive its showing, and is set again after it
    // changed.
    void SetPage(const CCoveragePage* page);
    const CCoveragePage* Page() const { return m_page; }
    void SetWithPack(bool withPack);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Draw();
    void UpdateScrollBars();
    void ScrollTo(int bar, int position);
    void OnMouseMove(int x, int y);
    void OnPaint();

    HWND m_window = nullptr;
    HWND m_tooltip = nullptr;
    const CCoveragePage* m_page = nullptr;
    bool m_withPack = false;
    int m_scale = 2;
    int m_size = 0;  // the picture's width and height in pixels
    std::vector<std::uint32_t> m_pixels;
    int m_scrollX = 0;
    int m_scrollY = 0;
    std::wstring m_tip;
    bool m_tracking = false;
};

}  // namespace ostrake
