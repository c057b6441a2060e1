/*
 * Gives the page tests one QApplication, a settings store of their own, dialogs with preset
 * answers and a hook for acting on modal dialogs. GoogleTest sets up the environment before it
 * constructs the first fixture, and each fixture then empties the store before its pages read it.
 * A test presets the fake's answers, lets a page call it and compares what was recorded. For a
 * dialog that blocks its caller, a timer polls from within the dialog's own event loop, so the
 * hook must be armed before the blocking call.
 */
#include "PagesTestSupport.h"

#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include "pages/PropertyPageCoverage.h"

namespace ostrake::test {

namespace {

// The application lives from before the first test to after the last: Qt's own statics must
// outlive it, so it cannot be a static object itself.
class CApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // QApplication keeps references to argc and argv, which is why both are members and not
        // locals of this function.
        m_pApplication = std::make_unique<QApplication>(m_argc, m_argv);
        // Remembered fields go to a folder of the test's own, never the user's settings.
        m_pSettingsDir = std::make_unique<QTemporaryDir>();
        // setPath has no effect on QSettings objects that already exist, so it has to run before
        // the first fixture. Both formats are redirected, whichever one a QSettings is opened
        // with.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_pSettingsDir->path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_pSettingsDir->path());
    }
    void TearDown() override {
        m_pSettingsDir.reset();
        // Destroyed here and not along with the environment object, which GoogleTest deletes only
        // when the program exits.
        m_pApplication.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> m_pSettingsDir;
    int m_argc = 1;
    // Ten letters and the terminator. The array is writable because argv takes char*, and it is
    // declared before the application so that it outlives it.
    char m_name[11] = "pages_test";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_pApplication;
};

// GoogleTest owns the environment.
[[maybe_unused]] ::testing::Environment* const g_pApplication =
    ::testing::AddGlobalTestEnvironment(std::make_unique<CApplicationEnvironment>().release());

}  // namespace

CWidgetTest::CWidgetTest() {
    // Clears what is stored under this organisation and application name. Fields saved under any
    // other name would carry over from test to test.
    QSettings(QStringLiteral("ostrake"), QStringLiteral("ostrake")).clear();
}

void CWidgetTest::SetUp() {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no widget is created
    // without an application.
    ASSERT_NE(QCoreApplication::instance(), nullptr);
}

QString WithoutMnemonic(QString text) {
    // Removes each ampersand, also a doubled one that stands for a literal "&". The text is a
    // copy, so the caller's string keeps its marks.
    return text.remove(QLatin1Char('&'));
}

// The caption must match the layout's exactly, case included. Only the coverage page has a class
// of its own; the others are the base class told apart by their kind. An unknown caption fails the
// test and gives null.
std::unique_ptr<CPropertyPageBase> MakePage(const QString& caption, CPageDialogs& dialogs) {
    for (const CPageLayout& layout : PageLayouts()) {
        if (caption.toStdString() == layout.caption) {
            if (layout.kind == PageKind::Coverage) {
                return std::make_unique<CPropertyPageCoverage>(dialogs);
            }
            return std::make_unique<CPropertyPageBase>(layout.kind, dialogs);
        }
    }
    ADD_FAILURE() << "no page " << caption.toStdString();
    return nullptr;
}

bool CFakeDialogs::ChooseFolder(QWidget*, const std::string& startFolder, std::string& folder) {
    // Recorded before the answer is looked at, so cancelled requests count too. On a cancel the
    // output argument is left as it was.
    ++m_folderRequests;
    m_startFolders.push_back(startFolder);
    if (!m_folderAnswer) {
        return false;
    }
    folder = *m_folderAnswer;
    return true;
}

bool CFakeDialogs::ChooseOpenFiles(QWidget*, const QStringList& nameFilters,
                                   const std::string& startFolder, bool several,
                                   std::vector<std::string>& files) {
    m_fileFilters.push_back(nameFilters);
    m_fileSeveral.push_back(several);
    m_startFolders.push_back(startFolder);
    if (!m_fileAnswer) {
        return false;
    }
    files = *m_fileAnswer;
    return true;
}

std::string CFakeDialogs::ChooseOutputFile(QWidget*, const std::string& defaultName,
                                           const std::string& startFolder) {
    m_outputDefaults.push_back(defaultName);
    // The folder picker, the file picker and this prompt share the list, so it holds their start
    // folders in the order of the calls.
    m_startFolders.push_back(startFolder);
    return m_outputAnswer;
}

int CFakeDialogs::Ask(QWidget*, const std::string& text, const std::vector<std::string>& choices) {
    m_questions.push_back(text);
    m_choices.push_back(choices);
    return m_askAnswer;
}

void CFakeDialogs::ShowMessage(QWidget*, const std::string& text, MessageKind kind,
                               const std::string& writtenPath) {
    // Each call adds one entry to all four message lists, so the same index describes the same
    // message in each.
    m_messages.push_back(text);
    m_messageKinds.push_back(kind);
    m_writtenPaths.push_back(writtenPath);
    const QCursor* pCursor = QApplication::overrideCursor();
    m_messageCursors.push_back(pCursor != nullptr ? pCursor->shape() : Qt::ArrowCursor);
}

namespace {

struct CModalWaiter {
    QElapsedTimer waited;
    const QWidget* pIgnored;
    std::function<void(QWidget*)> action;
};

// One look, then either the action, a failure or another look 10 ms later. The shared pointer
// travels from timer to timer, and the state is freed once no further timer is set.
void PollForModal(const std::shared_ptr<CModalWaiter>& pWaiter) {
    QWidget* pModal = QApplication::activeModalWidget();
    if (pModal != nullptr && pModal != pWaiter->pIgnored) {
        // Runs inside the modal dialog's event loop, while the code that opened the dialog is
        // still blocked; that code continues only after the action has closed it.
        pWaiter->action(pModal);
        return;
    }
    if (pWaiter->waited.elapsed() > 5000) {
        ADD_FAILURE() << "no modal dialog opened";
        return;
    }
    QTimer::singleShot(10, [pWaiter] { PollForModal(pWaiter); });
}

}  // namespace

void WhenModalOpens(std::function<void(QWidget*)> action, const QWidget* pIgnored) {
    auto pWaiter = std::make_shared<CModalWaiter>();
    pWaiter->waited.start();
    pWaiter->pIgnored = pIgnored;
    pWaiter->action = std::move(action);
    // Even with a delay of 0 the first look waits for the event loop, so the caller can go on to
    // open its dialog first.
    QTimer::singleShot(0, [pWaiter] { PollForModal(pWaiter); });
}

}  // namespace ostrake::test
