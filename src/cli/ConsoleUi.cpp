/*
 * Writes messages and a progress line redrawn in place to two streams. ReportProgress leaves its
 * line open on the error stream, and m_progressWidth stays nonzero as long as it is open.
 * ShowMessage and ShowStep therefore call EndProgressLine before they write, or their text would
 * land on the end of that line.
 */
#include "cli/ConsoleUi.h"

#include <utility>

#include "platform/Path.h"

namespace ostrake {

namespace {

// Redrawing a terminal line for every file of a large folder would cost more than the work.
constexpr std::chrono::milliseconds kProgressInterval{100};

}  // namespace

CConsoleUi::CConsoleUi(std::ostream& out, std::ostream& err, bool terminal, std::string outputFile,
                       std::string currentFolder, const std::atomic<bool>* interrupted)
    : m_out(out),
      m_err(err),
      m_terminal(terminal),
      m_outputFile(std::move(outputFile)),
      m_currentFolder(std::move(currentFolder)),
      m_interrupted(interrupted) {}

void CConsoleUi::ShowMessage(const std::string& text, MessageKind kind) {
    EndProgressLine();
    if (kind == MessageKind::Failure) {
        ++m_failureCount;
        m_err << text << std::endl;
    } else {
        m_out << text << std::endl;
    }
}

std::string CConsoleUi::ChooseOutputFile(const std::string& defaultName) {
    if (!m_outputFile.empty()) {
        return m_outputFile;
    }
    if (m_currentFolder.empty()) {
        return defaultName;
    }
    return JoinPath(m_currentFolder, defaultName);
}

void CConsoleUi::ReportProgress(const std::string& what, std::size_t done, std::size_t total) {
    if (!m_terminal) {
        return;
    }
    std::string text = what + " " + std::to_string(done);
    if (total != 0) {
        text += "/" + std::to_string(total);
    }
    const auto now = std::chrono::steady_clock::now();
    // With total 0 the end is unknown, so no call counts as the last.
    const bool last = total != 0 && done >= total;
    // The first draw of a line and the final count skip the interval: 20/20 is drawn even 40 ms
    // after 19/20, while 7/20 that soon after 6/20 is dropped.
    if (text == m_progressText ||
        (m_progressWidth != 0 && !last && now - m_progressTime < kProgressInterval)) {
        return;
    }
    m_progressText = text;
    m_progressTime = now;
    // Blanks wipe the rest of a longer line drawn before.
    const std::size_t width = text.size();
    if (width < m_progressWidth) {
        text.append(m_progressWidth - width, ' ');
    }
    m_err << '\r' << text << std::flush;
    // The width without the blanks, since the next draw has only visible text to wipe.
    m_progressWidth = width;
}

bool CConsoleUi::IsCancelled() {
    return m_interrupted != nullptr && m_interrupted->load();
}

void CConsoleUi::ShowStep(const std::string& text) {
    if (!m_terminal) {
        return;
    }
    EndProgressLine();
    m_err << text << std::endl;
}

void CConsoleUi::EndProgressLine() {
    if (m_progressWidth != 0) {
        m_err << std::endl;
        m_progressWidth = 0;
        // Without this, a repeat of the same text after a message would be taken as already drawn.
        m_progressText.clear();
    }
}

}  // namespace ostrake
