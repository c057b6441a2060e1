// CConsoleUi: the user interaction of the command line. Results go to standard output,
// failures to standard error, the output file comes from the command's arguments, and progress
// is one line rewritten in place, shown only on a terminal.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

#include "interaction/UserInteraction.h"

namespace ostrake {

class CConsoleUi : public CUserInteraction {
public:
    // outputFile: the -o argument, "" when none was given; currentFolder: where default output
    // names go ("" leaves them relative). terminal: err is a terminal, so progress is shown.
    // interrupted: the flag that an interrupt sets (null: never cancelled).
    CConsoleUi(std::ostream& out, std::ostream& err, bool terminal, std::string outputFile,
               std::string currentFolder, const std::atomic<bool>* interrupted = nullptr);

    void ShowMessage(const std::string& text, MessageKind kind) override;
    // The -o argument as typed, else currentFolder + separator + defaultName. Never "": the
    // command line has no cancel.
    std::string ChooseOutputFile(const std::string& defaultName) override;
    void ReportProgress(const std::string& what, std::size_t done, std::size_t total) override;
    // True once the interrupt flag is set.
    bool IsCancelled() override;

    // A line of progress that matters only to someone watching ("Capturing ..."); shown on a
    // terminal only.
    void ShowStep(const std::string& text);
    // Ends a progress line still open, so that the next text starts a line of its own.
    void EndProgressLine();

    // Number of Failure messages shown so far.
    int FailureCount() const { return m_failureCount; }

private:
    std::ostream& m_out;
    std::ostream& m_err;
    bool m_terminal;
    std::string m_outputFile;
    std::string m_currentFolder;
    const std::atomic<bool>* m_interrupted;
    int m_failureCount = 0;
    std::size_t m_progressWidth = 0;  // characters of the open progress line, 0 when none
    std::string m_progressText;
    std::chrono::steady_clock::time_point m_progressTime;
};

}  // namespace ostrake
