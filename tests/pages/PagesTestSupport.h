// Shared by the page tests: the application object, dialogs that answer as told, and a way to
// act on a modal dialog once it has opened.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include "pages/PageDialogs.h"
#include "pages/PropertyPageBase.h"

namespace ostrake::test {

// Fixture of every page test: the QApplication, made once for the whole test program, exists,
// and the remembered fields and folders (kept in a temporary folder for the whole program)
// start empty.
class CWidgetTest : public ::testing::Test {
protected:
    // Before the fixtures' members, which may be pages that read the remembered fields.
    CWidgetTest();
    void SetUp() override;
};

// Text stripped of its mnemonic marks ("&Browse" -> "Browse").
QString WithoutMnemonic(QString text);

// Dialogs that record what they were asked and answer with preset values (nullopt: the person
// cancels).
class CFakeDialogs : public CPageDialogs {
public:
    bool ChooseFolder(QWidget* parent, const std::string& startFolder,
                      std::string& folder) override;
    bool ChooseOpenFiles(QWidget* parent, const QStringList& nameFilters,
                         const std::string& startFolder, bool several,
                         std::vector<std::string>& files) override;
    std::string ChooseOutputFile(QWidget* parent, const std::string& defaultName,
                                 const std::string& startFolder) override;
    int Ask(QWidget* parent, const std::string& text,
            const std::vector<std::string>& choices) override;
    void ShowMessage(QWidget* parent, const std::string& text, MessageKind kind,
                     const std::string& writtenPath) override;

    std::optional<std::string> m_folderAnswer;
    std::optional<std::vector<std::string>> m_fileAnswer;
    std::string m_outputAnswer;  // "" acts as a cancel
    int m_askAnswer = -1;        // the choice made on every question; -1: Cancel

    int m_folderRequests = 0;
    std::vector<QStringList> m_fileFilters;   // one entry per open-file request
    std::vector<bool> m_fileSeveral;          // whether each open-file request allowed several
    std::vector<std::string> m_startFolders;  // where each picker or prompt was opened
    std::vector<std::string> m_outputDefaults;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_questions;
    std::vector<std::vector<std::string>> m_choices;  // of each question
    std::vector<MessageKind> m_messageKinds;
    std::vector<std::string> m_writtenPaths;        // "" for a message about no written file
    std::vector<Qt::CursorShape> m_messageCursors;  // the override cursor at each message
};

// Runs action on the next modal dialog other than pIgnored that opens (waiting for it while
// events are processed); action must close it. Fails the test if none opens within seconds.
void WhenModalOpens(std::function<void(QWidget*)> action, const QWidget* pIgnored = nullptr);

// The page whose tab caption is caption ("Capture" ... "Coverage"), on its own.
std::unique_ptr<CPropertyPageBase> MakePage(const QString& caption, CPageDialogs& dialogs);

template <typename T>
T* Child(const QWidget& parent, const char* name) {
    T* pChild = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(pChild, nullptr) << name;
    return pChild;
}

}  // namespace ostrake::test
