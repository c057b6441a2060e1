// Fields take dropped files and folders as local paths; the level field takes several.
#include "pages/PathField.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "PagesTestSupport.h"

namespace ostrake::test {
namespace {

class PathFieldTest : public CWidgetTest {};

using Paths = std::vector<std::string>;

// Sends a drag over edit and then drops it: whether the drag was accepted, and the text after.
bool Drop(QLineEdit& edit, const QList<QUrl>& urls) {
    // The events below hold only a pointer to the data, so it has to live until both have been
    // delivered.
    QMimeData data;
    data.setUrls(urls);
    // Carries the URL as text too. A plain QLineEdit accepts dropped text and would insert the
    // "file:" URL itself, which is just what the field must not do.
    data.setText(urls.isEmpty() ? QString() : urls[0].toString());
    const QPoint at = edit.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&edit, &enter);
    // After a refused drag no drop follows, so none is sent and the text should be untouched.
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so the events can live on the stack.
    QCoreApplication::sendEvent(&edit, &drop);
    return drop.isAccepted();
}

TEST_F(PathFieldTest, DroppedFilesAndFoldersBecomeLocalPathsNeverUrls) {
    const QUrl level = QUrl::fromLocalFile("/games/tr1/data/LEVEL 1.PHD");
    const QUrl level2 = QUrl::fromLocalFile("/games/tr1/data/LEVEL2.PHD");
    const QUrl folder = QUrl::fromLocalFile("/home/me/pack");
    const QUrl web(QStringLiteral("https://example.org/LEVEL1.PHD"));
    // A single path goes in bare even when it contains a space, as "LEVEL 1.PHD" does. Two paths
    // are each put in quotes with a space between them. A field for one path refuses two folders
    // outright and does not take the first.
    static const struct {
        const char* name;
        const char* page;
        const char* field;
        QList<QUrl> urls;
        bool accepted;
        const char* text;  // the field's text afterwards; it starts with "old"
    } cases[] = {
        {"file on the level field",
         "Capture",
         "levelFile",
         {level},
         true,
         "/games/tr1/data/LEVEL 1.PHD"},
        {"two files on the level field",
         "Capture",
         "levelFile",
         {level, level2},
         true,
         "\"/games/tr1/data/LEVEL 1.PHD\" \"/games/tr1/data/LEVEL2.PHD\""},
        {"folder on a folder field", "Capture", "captureFolder", {folder}, true, "/home/me/pack"},
        {"folder on Check", "Check", "texturesFolder", {folder}, true, "/home/me/pack"},
        {"file on Join", "Join", "file2", {level}, true, "/games/tr1/data/LEVEL 1.PHD"},
        {"two folders on a one-path field",
         "List",
         "texturesFolder",
         {folder, folder},
         false,
         "old"},
        {"a web address", "Generate", "captureFolder", {web}, false, "old"},
    };
    for (const auto& c : cases) {
        CFakeDialogs dialogs;
        std::unique_ptr<CPropertyPageBase> pPage = MakePage(c.page, dialogs);
        QLineEdit* pEdit = Child<QLineEdit>(*pPage, c.field);
        // Shows whether a drop replaces the text or adds to it: an accepted one must leave no
        // "old" behind, a refused one must leave exactly "old".
        pEdit->setText("old");
        EXPECT_EQ(Drop(*pEdit, c.urls), c.accepted) << c.name;
        EXPECT_EQ(pEdit->text().toStdString(), c.text) << c.name;
    }
}

}  // namespace
}  // namespace ostrake::test
