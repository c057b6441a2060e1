// The window's user interaction during an operation: busy cursor, progress dialog, and the
// page's message box and prompt.
#include "pages/PageInteraction.h"

#include <chrono>

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QtTest/QTest>

#include "PagesTestSupport.h"

namespace ostrake::test {
namespace {

// Adds nothing to CWidgetTest; the separate name puts these tests in a suite of their own, and
// each still starts with emptied settings.
class PageInteractionTest : public CWidgetTest {};

// Null when no override cursor is set. The pointer shows the top of Qt's cursor stack at this
// moment, so the tests fetch it again after each step instead of keeping it.
const QCursor* OverrideCursor() {
    return QApplication::overrideCursor();
}

// Searches the page's whole object tree, so a dialog counts only while it has the page as an
// ancestor. findChildren also returns hidden dialogs, hence the visibility test.
std::vector<QProgressDialog*> VisibleProgress(const QWidget& page) {
    std::vector<QProgressDialog*> shown;
    for (QProgressDialog* pDialog : page.findChildren<QProgressDialog*>()) {
        if (pDialog->isVisible()) {
            shown.push_back(pDialog);
        }
    }
    return shown;
}

TEST_F(PageInteractionTest, OperationRunsUnderTheBusyCursorWithTheArrowOverItsMessages) {
    CFakeDialogs dialogs;
    std::unique_ptr<CPropertyPageBase> pPage = MakePage("Check", dialogs);
    // The override cursor belongs to the whole application. One left over from elsewhere would
    // spoil the checks below, so the test stops here if there is one.
    ASSERT_EQ(OverrideCursor(), nullptr);
    {
        // The inner block ends the interaction's life: the null check after the brace looks at
        // what its destructor did to the cursor.
        CPageInteraction ui(*pPage);
        ASSERT_NE(OverrideCursor(), nullptr);
        EXPECT_EQ(OverrideCursor()->shape(), Qt::WaitCursor);
        ui.ShowMessage("Cannot open file", MessageKind::Failure);
        // The wait cursor has to be back after the message, because the operation goes on until
        // the block ends.
        ASSERT_NE(OverrideCursor(), nullptr);
        EXPECT_EQ(OverrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(OverrideCursor(), nullptr);
    EXPECT_EQ(dialogs.m_messages, std::vector<std::string>({"Cannot open file"}));
    // The fake records an arrow both for an arrow override and for no override at all, so this
    // holds whichever way the wait cursor was lifted during the message.
    EXPECT_EQ(dialogs.m_messageCursors, std::vector<Qt::CursorShape>({Qt::ArrowCursor}));
}

TEST_F(PageInteractionTest, OutputPromptGoesToThePageDialogs) {
    CFakeDialogs dialogs;
    dialogs.m_outputAnswer = "/out/equiv.txt";
    std::unique_ptr<CPropertyPageBase> pPage = MakePage("Generate", dialogs);
    CPageInteraction ui(*pPage);
    EXPECT_EQ(ui.ChooseOutputFile("equiv.txt"), "/out/equiv.txt");
    // The proposed name has to reach the dialogs unchanged; the answer alone would not show that.
    EXPECT_EQ(dialogs.m_outputDefaults, std::vector<std::string>({"equiv.txt"}));
}

TEST_F(PageInteractionTest, ProgressDialogShowsOnceTheDelayHasPassedAndClosesForMessages) {
    CFakeDialogs dialogs;
    std::unique_ptr<CPropertyPageBase> pPage = MakePage("List", dialogs);
    // With a delay of zero the first report is already due, so the test needs no sleeping.
    CPageInteraction ui(*pPage, std::chrono::milliseconds(0));

    ui.ReportProgress("Reading pages", 3, 12);
    std::vector<QProgressDialog*> shown = VisibleProgress(*pPage);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->labelText(), "Reading pages");
    // Compares the ratio and not the raw numbers, so the bar may use any scale: 3 of 12 passes as
    // 3 * 4 = 12, and 25 of 100 would pass as well.
    EXPECT_EQ(shown[0]->value() * 4, shown[0]->maximum());

    ui.ReportProgress("Reading pages", 0, 0);  // total unknown: a busy bar
    shown = VisibleProgress(*pPage);
    // Still exactly one: the second report must not leave another dialog beside the first.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->maximum(), 0);

    ui.ShowMessage("File generated", MessageKind::Result);
    // Looked up after ShowMessage has returned, so the progress dialog has to stay away and not
    // just step aside while the message is up.
    EXPECT_TRUE(VisibleProgress(*pPage).empty());
    EXPECT_EQ(dialogs.m_messages, std::vector<std::string>({"File generated"}));
}

TEST_F(PageInteractionTest, MessagesKeepTheirKindAndResultsTheFileTheyWrote) {
    CFakeDialogs dialogs;
    std::unique_ptr<CPropertyPageBase> pPage = MakePage("Check", dialogs);
    CPageInteraction ui(*pPage);
    ui.ShowMessage("Cannot open file", MessageKind::Failure);
    ui.ShowResult("Log file written", "/out/repeats.log");
    ui.ShowMessage("Capture complete", MessageKind::Result);
    EXPECT_EQ(dialogs.m_messages, std::vector<std::string>({"Cannot open file", "Log file written",
                                                            "Capture complete"}));
    EXPECT_EQ(
        dialogs.m_messageKinds,
        std::vector<MessageKind>({MessageKind::Failure, MessageKind::Result, MessageKind::Result}));
    // The three lists run in parallel, one entry for each message. Only ShowResult hands over a
    // path; it also counts as MessageKind::Result without being told so.
    EXPECT_EQ(dialogs.m_writtenPaths, std::vector<std::string>({"", "/out/repeats.log", ""}));
}

TEST_F(PageInteractionTest, CancelInTheProgressDialogReachesTheRunningOperation) {
    static const struct {
        const char* name;
        // These return void because ASSERT_* can be used only in such functions. A failed ASSERT
        // leaves just the lambda, not the test.
        std::function<void(QProgressDialog&)> cancel;
    } cases[] = {
        {"Cancel button",
         [](QProgressDialog& progress) {
             QPushButton* pButton = progress.findChild<QPushButton*>();
             ASSERT_NE(pButton, nullptr);
             EXPECT_EQ(pButton->text(), "&Cancel");
             QTest::mouseClick(pButton, Qt::LeftButton);
         }},
        {"Escape", [](QProgressDialog& progress) { QTest::keyClick(&progress, Qt::Key_Escape); }},
    };
    for (const auto& c : cases) {
        CFakeDialogs dialogs;
        std::unique_ptr<CPropertyPageBase> pPage = MakePage("List", dialogs);
        CPageInteraction ui(*pPage, std::chrono::milliseconds(0));
        EXPECT_FALSE(ui.IsCancelled()) << c.name;

        // Armed before the loop, since the waiter runs from a timer and gets its turn only when a
        // call inside the loop processes events. The cancel therefore arrives in the middle of the
        // operation, as a person's click would.
        WhenModalOpens([&](QWidget* pModal) {
            auto* pProgress = qobject_cast<QProgressDialog*>(pModal);
            ASSERT_NE(pProgress, nullptr);
            c.cancel(*pProgress);
        });
        // An operation's loop: a step, its progress, and a check for cancellation at a safe
        // point.
        int steps = 0;
        QElapsedTimer waited;
        waited.start();
        // The limit is longer than the waiter's own 5 seconds, so if no dialog opens the waiter
        // reports that first and the loop still ends.
        while (!ui.IsCancelled() && waited.elapsed() < 10000) {
            // The remainder keeps the value between 0 and 99: step 100 reports 0 and step 101
            // reports 1. The total of 100 is never reached, as a finished QProgressDialog by
            // default resets and hides itself.
            ui.ReportProgress("Reading pages", static_cast<std::size_t>(++steps % 100), 100);
        }
        EXPECT_TRUE(ui.IsCancelled()) << c.name;
        ui.ReportProgress("Reading pages", 1, 100);  // a late report does not bring it back
        EXPECT_TRUE(VisibleProgress(*pPage).empty()) << c.name;
        ui.ShowMessage("Cancelled", MessageKind::Failure);
        // Cancelling silences progress only; messages still reach the page's dialogs.
        EXPECT_EQ(dialogs.m_messages, std::vector<std::string>({"Cancelled"})) << c.name;
    }
}

TEST_F(PageInteractionTest, ShortOperationsShowNoProgressDialog) {
    CFakeDialogs dialogs;
    std::unique_ptr<CPropertyPageBase> pPage = MakePage("List", dialogs);
    // An hour cannot pass during the test however slow the machine is, so the missing dialog is
    // due to the delay and not to timing luck.
    CPageInteraction ui(*pPage, std::chrono::hours(1));
    ui.ReportProgress("Reading pages", 1, 2);
    EXPECT_TRUE(VisibleProgress(*pPage).empty());
}

}  // namespace
}  // namespace ostrake::test
