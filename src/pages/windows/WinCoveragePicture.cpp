/*
 * Renders a coverage page into a pixel buffer and shows it in a scrolling child window with a
 * hover tooltip. SetPage and SetWithPack change what is shown and go through Draw, which rebuilds
 * m_pixels and m_size; painting, scrolling and hit testing then work from these and the scroll
 * offsets without rendering again. Window messages find the object through the window's user data.
 * Offsets count pixels of the enlarged picture, and dividing by m_scale leads back to page pixels.
 */
#include "pages/windows/WinCoveragePicture.h"

#include <windowsx.h>

#include <algorithm>

#include "coverage/CoverageReport.h"
#include "pages/model/PageModel.h"

namespace ostrake {

namespace {

constexpr wchar_t kClassName[] = L"OstrakeCoveragePicture";
// The tooltip stands off the pointer so that it never hides the rectangle it names.
constexpr int kTipOffset = 18;

// The static initialiser runs once, however many pictures are made, so the class is bound to the
// proc of the first call. The two redraw styles make a resize repaint the whole client area.
void RegisterPictureClass(WNDPROC proc) {
    static const bool registered = [proc] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = proc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kClassName;
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

}  // namespace

CWinCoveragePicture::CWinCoveragePicture(HWND parent, int id) {
    RegisterPictureClass(WindowProc);
    // WindowProc sets m_window from the this pointer passed here while CreateWindowExW is still
    // running, so OnMessage has the handle during creation too. The window keeps the bare pointer,
    // so the object must outlive it.
    m_window = CreateWindowExW(WS_EX_CLIENTEDGE, kClassName, L"",
                               WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0, 0, 10, 10,
                               parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleW(nullptr), this);
    m_tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_window, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    // A tracking tool shows and moves only by the TTM_TRACK messages, and TTF_ABSOLUTE puts it at
    // the exact coordinates given. hwnd and uId together name the tool, so later messages must
    // fill in the same pair.
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = m_window;
    tool.uId = reinterpret_cast<UINT_PTR>(m_window);
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(m_tooltip, TTM_SETMAXTIPWIDTH, 0, 600);
    // The picture keeps its pixels sharp on a screen of more dots per inch.
    m_scale = std::max(2, MulDiv(2, static_cast<int>(GetDpiForWindow(m_window)), 96));
}

// Draws even for the pointer already held, because the page behind it may have changed. The scroll
// offsets are kept as far as the new size allows.
void CWinCoveragePicture::SetPage(const CCoveragePage* page) {
    m_page = page;
    Draw();
}

void CWinCoveragePicture::SetWithPack(bool withPack) {
    if (withPack != m_withPack) {
        m_withPack = withPack;
        Draw();
    }
}

void CWinCoveragePicture::Draw() {
    m_pixels.clear();
    m_size = 0;
    if (m_page != nullptr) {
        m_pixels = CoveragePicture(*m_page, m_scale, m_withPack);
        // OnPaint reads m_pixels as m_size rows of m_size words, so both change together, and
        // before UpdateScrollBars, which takes its range from m_size.
        m_size = CCoveragePage::kSize * m_scale;
    }
    UpdateScrollBars();
    InvalidateRect(m_window, nullptr, TRUE);
}

void CWinCoveragePicture::UpdateScrollBars() {
    RECT client{};
    GetClientRect(m_window, &client);
    // SB_HORZ is 0 and SB_VERT is 1, so the bar constants also index these two arrays.
    const int pages[] = {client.right, client.bottom};
    int* positions[] = {&m_scrollX, &m_scrollY};
    for (int bar : {SB_HORZ, SB_VERT}) {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        // nMax is inclusive: with m_size 512 and a client width of 300 the range is 0 to 511 and
        // the furthest offset 212. A client as large as the picture gives offset 0, and the system
        // hides the bar.
        info.nMax = std::max(0, m_size - 1);
        info.nPage = static_cast<UINT>(std::max(0, pages[bar]));
        int& position = *positions[bar];
        position = std::clamp(position, 0, std::max(0, m_size - pages[bar]));
        info.nPos = position;
        SetScrollInfo(m_window, bar, &info, TRUE);
    }
}

void CWinCoveragePicture::ScrollTo(int bar, int position) {
    RECT client{};
    GetClientRect(m_window, &client);
    const int page = bar == SB_HORZ ? client.right : client.bottom;
    int& current = bar == SB_HORZ ? m_scrollX : m_scrollY;
    // Callers pass raw targets, even negative or past the end, and rely on this clamp.
    position = std::clamp(position, 0, std::max(0, m_size - page));
    if (position != current) {
        current = position;
        SetScrollPos(m_window, bar, position, TRUE);
        InvalidateRect(m_window, nullptr, FALSE);
    }
}

void CWinCoveragePicture::OnPaint() {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(m_window, &paint);
    RECT client{};
    GetClientRect(m_window, &client);
    if (!m_pixels.empty()) {
        // 0xRRGGBB words are the bytes B, G, R, 0 of a top-down 32-bit DIB.
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = m_size;
        info.bmiHeader.biHeight = -m_size;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        StretchDIBits(dc, -m_scrollX, -m_scrollY, m_size, m_size, 0, 0, m_size, m_size,
                      m_pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
        // Taking the picture out of the clip region leaves only the margin around it to the fill
        // below, so the picture does not flicker. With no pixels the fill covers the whole client
        // area.
        ExcludeClipRect(dc, -m_scrollX, -m_scrollY, m_size - m_scrollX, m_size - m_scrollY);
    }
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    EndPaint(m_window, &paint);
}

void CWinCoveragePicture::OnMouseMove(int x, int y) {
    if (!m_tracking) {
        // TME_LEAVE is good for one WM_MOUSELEAVE, which clears m_tracking so that the next move
        // asks again.
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, m_window, 0};
        TrackMouseEvent(&track);
        m_tracking = true;
    }
    std::wstring tip;
    // Example: at scale 2, x 11 with the view scrolled by 30 is picture pixel 41, so page pixel
    // 20.
    const int pageX = (x + m_scrollX) / m_scale;
    const int pageY = (y + m_scrollY) / m_scale;
    if (m_page != nullptr && x + m_scrollX < m_size && y + m_scrollY < m_size) {
        tip = WideFromUtf8(CoverageTipAt(*m_page, pageX, pageY));
    }
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = m_window;
    tool.uId = reinterpret_cast<UINT_PTR>(m_window);
    // The text is sent only when it changes, and an empty one hides the tip; the position follows
    // every move while there is a text.
    if (tip != m_tip) {
        m_tip = tip;
        tool.lpszText = m_tip.data();
        SendMessageW(m_tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        SendMessageW(m_tooltip, TTM_TRACKACTIVATE, !m_tip.empty(), reinterpret_cast<LPARAM>(&tool));
    }
    if (!m_tip.empty()) {
        POINT point{x + kTipOffset, y + kTipOffset};
        ClientToScreen(m_window, &point);
        SendMessageW(m_tooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(point.x, point.y));
    }
}

LRESULT CWinCoveragePicture::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // painted whole in WM_PAINT
        case WM_SIZE:
            UpdateScrollBars();
            return 0;
        case WM_HSCROLL:
        case WM_VSCROLL: {
            const int bar = message == WM_HSCROLL ? SB_HORZ : SB_VERT;
            SCROLLINFO info{};
            info.cbSize = sizeof(info);
            info.fMask = SIF_ALL;
            GetScrollInfo(m_window, bar, &info);
            int position = info.nPos;
            const int line = 16 * m_scale;
            // The SB_LINEUP family has the same values as the horizontal codes, so one switch
            // serves both bars.
            switch (LOWORD(wParam)) {
                case SB_LINEUP:
                    position -= line;
                    break;
                case SB_LINEDOWN:
                    position += line;
                    break;
                case SB_PAGEUP:
                    position -= static_cast<int>(info.nPage);
                    break;
                case SB_PAGEDOWN:
                    position += static_cast<int>(info.nPage);
                    break;
                case SB_THUMBTRACK:
                case SB_THUMBPOSITION:
                    position = info.nTrackPos;
                    break;
                case SB_TOP:
                    position = 0;
                    break;
                case SB_BOTTOM:
                    position = m_size;
                    break;
                default:
                    break;
            }
            ScrollTo(bar, position);
            return 0;
        }
        case WM_MOUSEWHEEL:
            // Shift turns the wheel sideways. One notch (WHEEL_DELTA, 120) at scale 2 moves 120 *
            // 16 * 2 / 120 = 32 pixels, towards the start for a positive delta; multiplying first
            // keeps the part notches that finer wheels send.
            ScrollTo(GET_KEYSTATE_WPARAM(wParam) & MK_SHIFT ? SB_HORZ : SB_VERT,
                     (GET_KEYSTATE_WPARAM(wParam) & MK_SHIFT ? m_scrollX : m_scrollY) -
                         GET_WHEEL_DELTA_WPARAM(wParam) * 16 * m_scale / WHEEL_DELTA);
            return 0;
        case WM_MOUSEMOVE:
            OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case WM_MOUSELEAVE: {
            m_tracking = false;
            // Forgetting the text makes the next move over a rectangle count as a change, which
            // shows the tip again.
            m_tip.clear();
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof(tool);
            tool.hwnd = m_window;
            tool.uId = reinterpret_cast<UINT_PTR>(m_window);
            SendMessageW(m_tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
            return 0;
        }
        case WM_DESTROY:
            DestroyWindow(m_tooltip);
            m_tooltip = nullptr;
            return 0;
        default:
            return DefWindowProcW(m_window, message, wParam, lParam);
    }
}

LRESULT CALLBACK CWinCoveragePicture::WindowProc(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<CWinCoveragePicture*>(
            reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->m_window = window;
    }
    // Messages that arrive before WM_NCCREATE find no object and get the default handling.
    auto* self = reinterpret_cast<CWinCoveragePicture*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return self == nullptr ? DefWindowProcW(window, message, wParam, lParam)
                           : self->OnMessage(message, wParam, lParam);
}

}  // namespace ostrake
