// The Windows sheet as the person sees it: its title, six pages in order, its buttons, that
// Enter and Escape leave it open and that Cancel closes it.
#include "pages/windows/WinToolSheet.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrake {
namespace {

// Handles what is queued for the sheet; false once it closed.
bool HandleQueued(CWinToolSheet& sheet) {
    MSG message;
    // Takes messages for all windows of this thread, since tabs and page controls have handles of
    // their own. PeekMessageW does not wait, so the loop ends when the queue is empty and a sheet
    // that stays open cannot hang the test.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!sheet.Dispatch(message)) {
            return false;
        }
    }
    return true;
}

// Captions over 63 characters would be cut by the buffer, which starts zeroed so that the text is
// always terminated.
std::wstring TabText(HWND tabs, int index) {
    wchar_t text[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = static_cast<int>(std::size(text));
    TabCtrl_GetItem(tabs, index, &item);
    return text;
}

class WinToolSheetTest : public testing::Test {
protected:
    // The common controls are set up before the sheet that uses them. A failed ASSERT here keeps
    // the test body from running without a window.
    void SetUp() override {
        InitCommonControls();
        ASSERT_TRUE(m_sheet.Create()) << "the sheet could not be made";
    }

    CWinToolSheet m_sheet{nullptr};
};

TEST_F(WinToolSheetTest, ShowsTheSixPagesInOrderWithOkCancelAndAbout) {
    const HWND window = m_sheet.Window();
    EXPECT_EQ(WindowText(window), L"Ostrake v" + WideFromUtf8(OSTRAKE_VERSION));
    const HWND tabs = PropSheet_GetTabControl(window);
    const wchar_t* const captions[] = {L"Capture", L"Generate", L"Join",
                                       L"Check",   L"List",     L"Coverage"};
    // Stops on a wrong count, because the loop below goes by the number of tabs and would read
    // past the end of captions.
    ASSERT_EQ(TabCtrl_GetItemCount(tabs), static_cast<int>(std::size(captions)));
    for (int i = 0; i < TabCtrl_GetItemCount(tabs); ++i) {
        EXPECT_EQ(TabText(tabs, i), captions[i]) << i;
    }
    static const struct {
        int id;
        // The window text keeps the ampersand that marks the access key, so it belongs to the
        // expected text.
        const wchar_t* text;
    } buttons[] = {{IDOK, L"OK"}, {IDCANCEL, L"Cancel"}, {IDHELP, L"&About"}};
    for (const auto& button : buttons) {
        const HWND control = GetDlgItem(window, button.id);
        ASSERT_NE(control, nullptr) << button.text;
        EXPECT_EQ(WindowText(control), button.text);
        EXPECT_TRUE(IsWindowVisible(control)) << button.text;
    }
    // No Apply button: comctl32 keeps it hidden.
    const HWND apply = GetDlgItem(window, 0x3021);
    EXPECT_TRUE(apply == nullptr || !IsWindowVisible(apply));
}

TEST_F(WinToolSheetTest, EnterAndEscapeLeaveItOpenAndCancelClosesIt) {
    const HWND window = m_sheet.Window();
    // Keys may arrive at the frame, the tabs or the control with the focus, so each of them is
    // tried with both keys.
    for (const HWND target : {window, PropSheet_GetTabControl(window), GetFocus()}) {
        for (const WPARAM key : {VK_RETURN, VK_ESCAPE}) {
            // Handed to Dispatch directly instead of being posted. What the key sets off may still
            // be waiting in the queue, so the queue is emptied before looking whether the sheet is
            // open.
            MSG message{target, WM_KEYDOWN, key, 0, 0, {}};
            EXPECT_TRUE(m_sheet.Dispatch(message)) << key;
            EXPECT_TRUE(HandleQueued(m_sheet)) << key;
            // A modeless property sheet reports no current page once OK or Cancel has ended it, so
            // a page here means that it still runs.
            EXPECT_NE(PropSheet_GetCurrentPageHwnd(window), nullptr) << key;
        }
    }
    // This only posts the press; the sheet closes while HandleQueued works through the queue.
    PropSheet_PressButton(window, PSBTN_CANCEL);
    EXPECT_FALSE(HandleQueued(m_sheet));
    EXPECT_EQ(m_sheet.Window(), nullptr);
    // Needs the handle saved at the start, since Window() is null by now. Together the two checks
    // show that the window is destroyed and that the sheet has let go of it.
    EXPECT_FALSE(IsWindow(window));
}

}  // namespace
}  // namespace ostrake
