// CWinInteraction: how an operation started from the Windows sheet talks to the person: task
// dialogs for its messages, the Save dialog for its output, and, once it runs longer than half
// a second, a progress window with Cancel over the disabled sheet. The operation runs on the
// window's thread; the progress window's messages are handled whenever it reports progress or
// asks whether it was cancelled, so the window keeps painting and Cancel is seen.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "interaction/UserInteraction.h"
#include "pages/windows/WinUi.h"

namespace ostrake {

class CWinInteraction : public CUserInteraction {
public:
    // outputStart tells where the Save dialog opens.
    CWinInteraction(HWND sheet, std::function<std::string()> outputStart);
    ~CWinInteraction() override;
    CWinInteraction(const CWinInteraction&) = delete;
    CWinInteraction& operator=(const CWinInteraction&) = delete;

    void ShowMessage(const std::string& text, MessageKind kind) override;
    void ShowResult(const std::string& text, const std::string& writtenPath) override;
    std::string ChooseOutputFile(const std::string& defaultName) override;
    void ReportProgress(const std::string& what, std::size_t done, std::size_t total) override;
    bool IsCancelled() override;

private:
    static INT_PTR CALLBACK ProgressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void OpenProgress();
    void CloseProgress();
    void HandleMessages();

    HWND m_sheet;
    std::function<std::string()> m_outputStart;
    std::chrono::steady_clock::time_point m_started;
    std::chrono::steady_clock::time_point m_handled;
    HWND m_progress = nullptr;
    HWND m_label = nullptr;
    HWND m_bar = nullptr;
    bool m_marquee = false;
    bool m_cancelled = false;
};

}  // namespace ostrake
