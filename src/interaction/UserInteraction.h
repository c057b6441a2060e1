// What an operation may ask of the person who started it: to see a message, to choose an
// output file, and to be told how far a long operation has got. The window, the command line
// and the tests each provide one.
#pragma once

#include <cstddef>
#include <string>

namespace ostrake {

enum class MessageKind {
    Result,   // the operation's outcome ("File generated", "Capture complete", ...)
    Failure,  // a rejection or failure ("Cannot open file", "File generation failed", ...)
};

class CUserInteraction {
public:
    virtual ~CUserInteraction() = default;

    // Shows one of the operation's message texts and waits until the person has seen it.
    virtual void ShowMessage(const std::string& text, MessageKind kind) = 0;

    // Asks for the output file, proposing defaultName (default extension ".txt"). Returns the
    // full path, or "" when the person cancelled.
    virtual std::string ChooseOutputFile(const std::string& defaultName) = 0;

    // Tells how far a long operation has got: done of total steps (total 0 when unknown).
    // What a step is belongs to the operation; the default ignores it.
    virtual void ReportProgress(const std::string& /*what*/, std::size_t /*done*/,
                                std::size_t /*total*/) {}

    // True once the person has asked the running operation to stop. Operations ask at safe
    // points (never with an output half-written) and then end with the message "Cancelled".
    virtual bool IsCancelled() { return false; }

    // Shows a Result message about a file or folder the operation wrote (writtenPath), which a
    // front end may offer to open. The default shows the text alone.
    virtual void ShowResult(const std::string& text, const std::string& /*writtenPath*/) {
        ShowMessage(text, MessageKind::Result);
    }
};

// Passes everything on to another interaction: the base of those that change one thing.
class CForwardingUi : public CUserInteraction {
public:
    explicit CForwardingUi(CUserInteraction& ui) : m_ui(ui) {}
    void ShowMessage(const std::string& text, MessageKind kind) override {
        m_ui.ShowMessage(text, kind);
    }
    std::string ChooseOutputFile(const std::string& defaultName) override {
        return m_ui.ChooseOutputFile(defaultName);
    }
    void ReportProgress(const std::string& what, std::size_t done, std::size_t total) override {
        m_ui.ReportProgress(what, done, total);
    }
    bool IsCancelled() override { return m_ui.IsCancelled(); }
    void ShowResult(const std::string& text, const std::string& writtenPath) override {
        m_ui.ShowResult(text, writtenPath);
    }

private:
    CUserInteraction& m_ui;
};

// The outcome of one operation, for front ends that need more than the message (exit codes).
enum class OperationStatus {
    Succeeded,
    Failed,     // a failure message was shown
    Cancelled,  // the person cancelled the output prompt or the running operation
};

}  // namespace ostrake
