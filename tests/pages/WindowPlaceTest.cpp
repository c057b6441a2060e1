// The window on the screen: its place, size and page come back, on a screen that is there; it
// never grows past the screen; About tells version, licence and where the documentation is.
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>
#include <QTextDocumentFragment>

#include "PagesTestSupport.h"
#include "pages/ToolSheet.h"
#include "pages/WindowFit.h"

namespace ostrake::test {
namespace {

class WindowPlaceTest : public CWidgetTest {};

// The primary screen without the parts reserved for task bars and docks. Its top left need not be
// (0, 0), so the tests place windows relative to it.
QRect Available() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST_F(WindowPlaceTest, SizePlaceAndPageComeBackInTheNextSheet) {
    const QRect area = Available();
    // Capped by the screen, because a larger window could not come back at the same size on a
    // small display.
    const QSize size(std::min(640, area.width()), std::min(420, area.height()));
    {
        // The inner block destroys the first sheet before the next is built, so only what was
        // stored can link the two.
        CFakeDialogs dialogs;
        CToolSheet sheet(dialogs);
        sheet.show();
        sheet.resize(size);
        sheet.move(area.topLeft() + QPoint(10, 20));
        // The last page, because a sheet that forgot its page would open at index 0.
        sheet.Tabs()->setCurrentIndex(5);
        // Leaving by Cancel has to store the place as well; the next test leaves by accept().
        sheet.reject();
    }
    CFakeDialogs dialogs;
    CToolSheet next(dialogs);
    EXPECT_EQ(next.Tabs()->currentIndex(), 5);
    EXPECT_EQ(next.size(), size);
    EXPECT_TRUE(area.contains(next.frameGeometry().topLeft())) << next.x() << "," << next.y();
}

TEST_F(WindowPlaceTest, WindowOfAScreenThatIsGoneComesBackOnOne) {
    const QRect area = Available();
    {
        CFakeDialogs dialogs;
        CToolSheet sheet(dialogs);
        sheet.show();
        // As if it had been on a screen far to the right, larger than this one.
        sheet.setGeometry(area.right() + 5000, area.bottom() + 3000, area.width() + 800,
                          area.height() + 600);
        sheet.accept();
    }
    CFakeDialogs dialogs;
    CToolSheet next(dialogs);
    // Shown first because the frame's borders are not known before that. The whole frame has to
    // fit, so both the far position and the excess size must have been corrected.
    next.show();
    EXPECT_TRUE(area.contains(next.frameGeometry()))
        << next.frameGeometry().x() << "," << next.frameGeometry().y() << " "
        << next.frameGeometry().width() << "x" << next.frameGeometry().height();
}

TEST_F(WindowPlaceTest, FitNeverGrowsPastTheScreenAndKeepsTheWindowOnIt) {
    const QRect area = Available();
    // The wanted size is passed on as it stands. In an area 1024 wide, the second row would reach
    // from 400 to 1200, so the window has to move left to fit.
    static const struct {
        const char* name;
        QPoint corner;  // from the area's top left
        QSize wanted;   // beyond the area's size
    } cases[] = {
        {"in the corner, too large", {0, 0}, {3000, 2000}},
        {"near the far edge", {400, 300}, {800, 600}},
        {"small, where it is", {20, 20}, {200, 150}},
    };
    for (const auto& c : cases) {
        QWidget window;
        window.show();
        window.move(area.topLeft() + c.corner);
        FitWindowToScreen(window, c.wanted);
        EXPECT_TRUE(area.contains(window.frameGeometry())) << c.name;
        // The frame's borders come off the limit. If the area is 1000x800 and the frame adds
        // 10x40, 3000x2000 becomes 990x760, while 200x150 stays as asked.
        EXPECT_EQ(window.size(),
                  c.wanted.boundedTo(area.size() - (window.frameGeometry().size() - window.size())))
            << c.name;
    }
}

TEST_F(WindowPlaceTest, AboutTellsVersionLicenceAndDocumentation) {
    CFakeDialogs dialogs;
    CToolSheet sheet(dialogs);
    QString title;
    QString text;
    // Set up before the click that opens the box. Title and text are copied out before OK is
    // pressed, since the box need not outlast that.
    WhenModalOpens([&](QWidget* pModal) {
        auto* pBox = qobject_cast<QMessageBox*>(pModal);
        ASSERT_NE(pBox, nullptr);
        title = pBox->windowTitle();
        text = pBox->text();
        pBox->button(QMessageBox::Ok)->click();
    });
    sheet.Buttons()->button(QDialogButtonBox::Help)->click();
    EXPECT_EQ(title, "About Ostrake");
    // The wording is checked without markup, but the link in the raw text, because plain text
    // drops the href.
    const QString plain = QTextDocumentFragment::fromHtml(text).toPlainText();
    EXPECT_TRUE(plain.contains("Ostrake 1.07")) << plain.toStdString();
    EXPECT_TRUE(plain.contains("Licence: MIT")) << plain.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("href=\"%1\"").arg(CToolSheet::kDocumentationUrl)))
        << text.toStdString();
}

}  // namespace
}  // namespace ostrake::test
