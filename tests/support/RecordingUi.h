// A user interaction for tests: records every message and prompt, and answers the output
// prompt with a path chosen in advance ("" acts as a cancel). It can also ask the operation to
// stop once it has reported its progress a given number of times.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "interaction/UserInteraction.h"

namespace ostrake::test {

class CRecordingUi : public CUserInteraction {
public:
    explicit CRecordingUi(std::string outputPath = "") : m_outputPath(std::move(outputPath)) {}

    void ShowMessage(const std::string& text, MessageKind kind) override {
        m_messages.push_back(text);
        m_kinds.push_back(kind);
    }
    std::string ChooseOutputFile(const std::string& defaultName) override {
        m_prompts.push_back(defaultName);
        return m_outputPath;
    }
    void ShowResult(const std::string& text, const std::string& writtenPath) override {
        ShowMessage(text, MessageKind::Result);
        m_written.push_back(writtenPath);
    }
    void ReportProgress(const std::string&, std::size_t, std::size_t) override { ++m_reports; }
    bool IsCancelled() override { return m_cancelAfter != 0 && m_reports >= m_cancelAfter; }

    std::string m_outputPath;
    std::vector<std::string> m_messages;
    std::vector<MessageKind> m_kinds;
    std::vector<std::string> m_prompts;  // the default names proposed
    std::vector<std::string> m_written;  // the paths that results named as written
    std::size_t m_reports = 0;           // progress reports so far
    std::size_t m_cancelAfter = 0;       // cancelled from this many reports on (0: never)
};

}  // namespace ostrake::test
