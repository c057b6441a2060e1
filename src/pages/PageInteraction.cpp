#include "pages/PageInteraction.h"

#include <QApplication>
#include <QCursor>
#include <QProgressDialog>

#include "pages/PageDialogs.h"
#include "pages/PathText.h"
#include "pages/PropertyPageBase.h"

namespace ostrake {

namespace {

// The progress bar counts in thousandths, so that any step count fits its int range.
constexpr int kProgressSteps = 1000;
// How often a cancellation check lets the progress dialog handle a press of Cancel.
constexpr qint64 kCancelPollMs = 50;

// Puts the arrow over a dialog opened while the busy cursor is set, for as long as it is open.
class CArrowCursor {
public:
    CArrowCursor() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~CArrowCursor() { QApplication::restoreOverrideCursor(); }
    CArrowCursor(const CArrowCursor&) = delete;
    CArrowCursor& operator=(const CArrowCursor&) = delete;
};

}  // namespace

CPageInteraction::CPageInteraction(CPropertyPageBase& page, std::chrono::milliseconds progressDelay)
    : m_page(page), m_progressDelay(progressDelay) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_started.start();
}

CPageInteraction::~CPageInteraction() {
    CloseProgress();
    QApplication::restoreOverrideCursor();
}

void CPageInteraction::ShowMessage(const std::string& text, MessageKind kind) {
    ShowBox(text, kind, "");
}

void CPageInteraction::ShowResult(const std::string& text, const std::string& writtenPath) {
    ShowBox(text, MessageKind::Result, writtenPath);
}

void CPageInteraction::ShowBox(const std::string& text, MessageKind kind,
                               const std::string& writtenPath) {
    CloseProgress();
    CArrowCursor arrow;
    m_page.Dialogs().ShowMessage(&m_page, text, kind, writtenPath);
}

bool CPageInteraction::IsCancelled() {
    if (!m_bCancelled && m_pProgress != nullptr && m_sinceEvents.elapsed() >= kCancelPollMs) {
        QApplication::processEvents();
        m_sinceEvents.start();
    }
    return m_bCancelled;
}

std::string CPageInteraction::ChooseOutputFile(const std::string& defaultName) {
    CloseProgress();
    CArrowCursor arrow;
    return m_page.ChooseOutputFile(defaultName);
}

void CPageInteraction::ReportProgress(const std::string& what, std::size_t done,
                                      std::size_t total) {
    if (m_bCancelled) {
        return;  // the dialog closed on Cancel; the operation is on its way out
    }
    if (m_pProgress == nullptr) {
        if (m_started.elapsed() < m_progressDelay.count()) {
            return;
        }
        m_pProgress = std::make_unique<QProgressDialog>(m_page.window());
        m_pProgress->setWindowTitle(QString::fromLatin1(kMessageTitle));
        m_pProgress->setWindowModality(Qt::WindowModal);
        m_pProgress->setCancelButtonText(QStringLiteral("&Cancel"));
        // Cancel and the close box report canceled; Escape only rejects the dialog.
        QObject::connect(m_pProgress.get(), &QProgressDialog::canceled,
                         [this] { m_bCancelled = true; });
        QObject::connect(m_pProgress.get(), &QDialog::rejected, [this] { m_bCancelled = true; });
        m_pProgress->setAutoClose(false);
        m_pProgress->setAutoReset(false);
        m_pProgress->setMinimumDuration(0);
        m_pProgress->setMinimumWidth(m_pProgress->fontMetrics().averageCharWidth() * 50);
    }
    m_pProgress->setLabelText(FromPathText(what));
    if (total == 0) {
        m_pProgress->setRange(0, 0);
        m_pProgress->setValue(0);
    } else {
        m_pProgress->setRange(0, kProgressSteps);
        const std::size_t clamped = done < total ? done : total;
        m_pProgress->setValue(static_cast<int>(clamped * kProgressSteps / total));
    }
    m_pProgress->show();
    // No worker thread: the dialog paints and sees Cancel only when events are processed here.
    // It is modal to the window, so no other input reaches the pages while the operation runs.
    QApplication::processEvents();
    m_sinceEvents.start();
}

void CPageInteraction::CloseProgress() {
    if (m_pProgress != nullptr) {
        m_pProgress->hide();
        m_pProgress.reset();
    }
}

}  // namespace ostrake
