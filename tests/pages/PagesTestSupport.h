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

// Fixture of every page test: the QApplication, made once for the whole test program, exists.
class CWidgetTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(QCoreApplication::instance(), nullptr); }
};

// Dialogs that record what they were asked and answer with preset values (nullopt: the person
// cancels).
class CFakeDialogs : public CPageDialogs {
public:
    bool ChooseFolder(QWidget* parent, std::string& folder) override;
    bool ChooseOpenFile(QWidget* parent, const QStringList& nameFilters,
                        std::string& file) override;
    std::string ChooseOutputFile(QWidget* parent, const std::string& defaultName) override;
    void ShowMessage(QWidget* parent, const std::string& text) override;

    std::optional<std::string> m_folderAnswer;
    std::optional<std::string> m_fileAnswer;
    std::string m_outputAnswer;  // "" acts as a cancel

    int m_folderRequests = 0;
    std::vector<QStringList> m_fileFilters;  // one entry per open-file request
    std::vector<std::string> m_outputDefaults;
    std::vector<std::string> m_messages;
    std::vector<Qt::CursorShape> m_messageCursors;  // the override cursor at each message
};

// Runs action on the next modal dialog other than pIgnored that opens (waiting for it while
// events are processed); action must close it. Fails the test if none opens within seconds.
void WhenModalOpens(std::function<void(QWidget*)> action, const QWidget* pIgnored = nullptr);

// The page whose tab caption is caption ("Capture" ... "List"), on its own.
std::unique_ptr<CPropertyPageBase> MakePage(const QString& caption, CPageDialogs& dialogs);

template <typename T>
T* Child(const QWidget& parent, const char* name) {
    T* pChild = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(pChild, nullptr) << name;
    return pChild;
}

}  // namespace ostrake::test
