// A user interaction for tests: records every message and prompt, and answers the output
// prompt with a path chosen in advance ("" acts as a cancel).
#pragma once

#include <string>
#include <vector>

#include "platform/UserInteraction.h"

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

    std::string m_outputPath;
    std::vector<std::string> m_messages;
    std::vector<MessageKind> m_kinds;
    std::vector<std::string> m_prompts;  // the default names proposed
};

}  // namespace ostrake::test
