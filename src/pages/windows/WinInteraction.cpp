/*
 * Stands between a running operation and the person, on one thread. ReportProgress opens the
 * progress window late, fills it and then handles waiting messages; IsCancelled handles them too,
 * at a limited rate. A press of Cancel arrives in ProgressProc during that handling and sets
 * m_cancelled, which stays set for the object's life. Messages and the Save dialog close the
 * progress window first, so the sheet is enabled again before it owns another dialog.
 */
#include "pages/windows/WinInteraction.h"

#include "pages/windows/WinDialogs.h"

namespace ostrake {

namespace {

// How long an operation runs before the progress window shows, and how often a cancellation
// check lets it handle its messages.
constexpr auto kProgressDelay = std::chrono::milliseconds(500);
constexpr auto kHandleEvery = std::chrono::milliseconds(50);
// The progress bar counts in thousandths, so that any step count fits.
constexpr int kProgressSteps = 1000;

constexpr int kLabelId = 100;
constexpr int kBarId = 101;

}  // namespace

// The delay counts from construction, not from the first report, so make the object just before
// the operation starts. It is not restarted when a message closes the progress window: the next
// report then opens it again at once.
CWinInteraction::CWinInteraction(HWND sheet, std::function<std::string()> outputStart)
    : m_sheet(sheet),
      m_outputStart(std::move(outputStart)),
      m_started(std::chrono::steady_clock::now()) {}

// Also runs when an exception ends the operation, so the sheet does not stay disabled.
CWinInteraction::~CWinInteraction() {
    CloseProgress();
}

void CWinInteraction::ShowMessage(const std::string& text, MessageKind kind) {
    CloseProgress();
    ostrake::ShowMessage(m_sheet, text, kind, "");
}

void CWinInteraction::ShowResult(const std::string& text, const std::string& writtenPath) {
    CloseProgress();
    ostrake::ShowMessage(m_sheet, text, MessageKind::Result, writtenPath);
}

std::string CWinInteraction::ChooseOutputFile(const std::string& defaultName) {
    CloseProgress();
    return ostrake::ChooseOutputFile(m_sheet, defaultName, m_outputStart());
}

void CWinInteraction::ReportProgress(const std::string& what, std::size_t done, std::size_t total) {
    if (m_cancelled) {
        return;  // the window closed on Cancel; the operation is on its way out
    }
    if (m_progress == nullptr) {
        if (std::chrono::steady_clock::now() - m_started < kProgressDelay) {
            return;
        }
        OpenProgress();
    }
    SetWindowTextW(m_label, WideFromUtf8(what).c_str());
    // A total of zero means the length is unknown: the bar then runs as a marquee, and the
    // division below is skipped. The style has to be there before PBM_SETMARQUEE starts the
    // movement.
    const bool marquee = total == 0;
    if (marquee != m_marquee) {
        m_marquee = marquee;
        const LONG_PTR style = GetWindowLongPtrW(m_bar, GWL_STYLE);
        SetWindowLongPtrW(m_bar, GWL_STYLE, marquee ? style | PBS_MARQUEE : style & ~PBS_MARQUEE);
        SendMessageW(m_bar, PBM_SETMARQUEE, marquee, 0);
    }
    if (!marquee) {
        // Multiplying before dividing keeps the fraction: 3 of 8 gives 3 * 1000 / 8 = 375. A count
        // past the total stops at 1000.
        const std::size_t clamped = done < total ? done : total;
        SendMessageW(m_bar, PBM_SETPOS, static_cast<WPARAM>(clamped * kProgressSteps / total), 0);
    }
    HandleMessages();
}

bool CWinInteraction::IsCancelled() {
    // Without a progress window there is no Cancel to wait for, so no messages are handled.
    // ReportProgress also renews m_handled, so a check soon after a report costs just a clock
    // reading.
    if (!m_cancelled && m_progress != nullptr &&
        std::chrono::steady_clock::now() - m_handled >= kHandleEvery) {
        HandleMessages();
    }
    return m_cancelled;
}

void CWinInteraction::HandleMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Taking WM_QUIT off the queue would hide it from the sheet's own loop, so it is
            // posted again with its exit code. The loop must then stop, or it would fetch the same
            // message forever.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (m_progress != nullptr && IsDialogMessageW(m_progress, &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    m_handled = std::chrono::steady_clock::now();
}

INT_PTR CALLBACK CWinInteraction::ProgressProc(HWND dialog, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    auto* self = reinterpret_cast<CWinInteraction*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
            return TRUE;
        case WM_COMMAND:
            // Cancel, Escape and the close box.
            if (LOWORD(wParam) == IDCANCEL && self != nullptr) {
                // Just the flag is set here; the window stays until CloseProgress, and the
                // operation ends when it acts on IsCancelled. The label keeps its text because
                // ReportProgress returns early from now on.
                self->m_cancelled = true;
                EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
                SetWindowTextW(self->m_label, L"Cancelling...");
            }
            return TRUE;
        default:
            return FALSE;
    }
}

void CWinInteraction::OpenProgress() {
    const std::vector<DWORD> layout =
        DialogTemplate(240, 62, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER);
    m_progress = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                            reinterpret_cast<const DLGTEMPLATE*>(layout.data()),
                                            m_sheet, ProgressProc, reinterpret_cast<LPARAM>(this));
    // The sheet is disabled further down, so a failure here leaves it usable.
    if (m_progress == nullptr) {
        return;
    }
    SetWindowTextW(m_progress, kMessageTitle);
    m_label = AddControl(m_progress, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS,
                         kLabelId, {7, 7, 233, 17});
    m_bar = AddControl(m_progress, PROGRESS_CLASSW, L"", 0, kBarId, {7, 20, 233, 30});
    SendMessageW(m_bar, PBM_SETRANGE32, 0, kProgressSteps);
    const HWND cancel = AddControl(m_progress, WC_BUTTONW, L"&Cancel",
                                   WS_TABSTOP | BS_DEFPUSHBUTTON, IDCANCEL, {183, 38, 233, 52});
    // No other input reaches the sheet while the operation runs.
    EnableWindow(m_sheet, FALSE);
    ShowWindow(m_progress, SW_SHOW);
    SetFocus(cancel);
}

void CWinInteraction::CloseProgress() {
    if (m_progress != nullptr) {
        // The sheet first, so that it becomes the active window again.
        EnableWindow(m_sheet, TRUE);
        DestroyWindow(m_progress);
        m_progress = nullptr;
        m_label = nullptr;
        m_bar = nullptr;
        // A new bar starts without the marquee style. A flag left true would make ReportProgress
        // see no change and skip setting it.
        m_marquee = false;
    }
}

}  // namespace ostrake
