// CPageInteraction: the window's user interaction for one running operation: a busy cursor for
// its whole run, a progress dialog with a Cancel button once it has run for a while, and the
// page's message box and output-file prompt.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <QElapsedTimer>

#include "interaction/UserInteraction.h"

class QProgressDialog;

namespace ostrake {

class CPropertyPageBase;

class CPageInteraction : public CUserInteraction {
public:
    // How long an operation runs before progress reports show the progress dialog.
    static constexpr std::chrono::milliseconds kProgressDelay{500};

    // Sets the busy cursor; the destructor restores the cursor and closes the progress dialog.
    explicit CPageInteraction(CPropertyPageBase& page,
                              std::chrono::milliseconds progressDelay = kProgressDelay);
    ~CPageInteraction() override;
    CPageInteraction(const CPageInteraction&) = delete;
    CPageInteraction& operator=(const CPageInteraction&) = delete;

    void ShowMessage(const std::string& text, MessageKind kind) override;
    std::string ChooseOutputFile(const std::string& defaultName) override;
    void ReportProgress(const std::string& what, std::size_t done, std::size_t total) override;
    // True once Cancel of the progress dialog was pressed (or the dialog closed); lets the
    // dialog see the press between progress reports.
    bool IsCancelled() override;
    void ShowResult(const std::string& text, const std::string& writtenPath) override;

private:
    void CloseProgress();
    void ShowBox(const std::string& text, MessageKind kind, const std::string& writtenPath);

    CPropertyPageBase& m_page;
    std::chrono::milliseconds m_progressDelay;
    QElapsedTimer m_started;
    QElapsedTimer m_sinceEvents;  // since the progress dialog last handled its events
    bool m_bCancelled = false;
    std::unique_ptr<QProgressDialog> m_pProgress;
};

}  // namespace ostrake
