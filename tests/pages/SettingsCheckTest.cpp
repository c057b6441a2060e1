// Settings files that would hang the window (a FIFO) or swamp it (a huge file) are not opened,
// and a remembered text that no field could hold is not cut into another path.
#include "pages/SettingsCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

#include "PagesTestSupport.h"
#include "pages/PropertyPageCoverage.h"

namespace ostrake::test {
namespace {

// Gives the file exactly the wanted length by resizing it, so no buffer of that size is needed. A
// failed ASSERT_TRUE leaves this helper alone: the failure is recorded, but the calling row still
// goes on to its check.
void WriteBytes(const QString& path, qint64 size) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
}

// Each row puts one thing at a settings path and compares the whole message, where an empty one
// means sound. The limit is inclusive: kMaxSettingsBytes passes and one byte more is refused. A
// file that is absent counts as sound.
TEST(SettingsCheckTest, OnlyRegularFilesOfSaneSizeAreSound) {
    static const struct {
        const char* name;
        const char* file;  // under the configuration folder
        std::function<void(const QString&)> make;
        const char* problem;  // after the file's path; "" for sound
    } cases[] = {
        {"absent", "ostrake/ostrake.conf", [](const QString&) {}, ""},
        {"small file", "ostrake/ostrake.conf", [](const QString& p) { WriteBytes(p, 300); }, ""},
        {"at the limit", "ostrake/ostrake.conf",
         [](const QString& p) { WriteBytes(p, kMaxSettingsBytes); }, ""},
        {"over the limit", "ostrake/ostrake.conf",
         [](const QString& p) { WriteBytes(p, kMaxSettingsBytes + 1); }, " is larger than 1 MB"},
        {"FIFO", "ostrake/ostrake.conf",
         [](const QString& p) { ASSERT_EQ(mkfifo(p.toLocal8Bit().constData(), 0600), 0); },
         " is not a regular file"},
        {"FIFO as the owner-wide file", "ostrake.conf",
         [](const QString& p) { ASSERT_EQ(mkfifo(p.toLocal8Bit().constData(), 0600), 0); },
         " is not a regular file"},
        {"folder", "ostrake/ostrake.conf", [](const QString& p) { QDir().mkpath(p); },
         " is not a regular file"},
        {"link to a FIFO", "ostrake/ostrake.conf",
         [](const QString& p) {
             // The FIFO gets a name of its own, "ostrake.conf.fifo", and the link takes the
             // settings path. The refusal expected here therefore judges what the link leads to,
             // not the link itself.
             const QByteArray fifo = (p + QStringLiteral(".fifo")).toLocal8Bit();
             ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
             ASSERT_EQ(symlink(fifo.constData(), p.toLocal8Bit().constData()), 0);
         },
         " is not a regular file"},
    };
    for (const auto& c : cases) {
        // A new folder for each row, removed at the end of the turn, so a FIFO left by one row
        // cannot be met by the next.
        QTemporaryDir config;
        // Neither opening a file nor mkfifo makes missing parent folders, so this has to come
        // before c.make().
        QDir(config.path()).mkpath(QStringLiteral("ostrake"));
        const QString path = config.path() + QLatin1Char('/') + QString::fromLatin1(c.file);
        c.make(path);
        const QString expected = *c.problem == '\0' ? QString()
                                                    : QStringLiteral("Settings file ") + path +
                                                          QString::fromLatin1(c.problem);
        // The first folder does not exist, so the check has to pass over it and still find the bad
        // file in the second.
        EXPECT_EQ(UnsoundSettingsFile({QStringLiteral("/nonexistent"), config.path()},
                                      QStringLiteral("ostrake")),
                  expected)
            << c.name;
    }
}

class RememberedLengthTest : public CWidgetTest {};

// Tests both sides of two limits: 4096 characters for a folder and 32767 for a list of level
// files.
TEST_F(RememberedLengthTest, TextLongerThanAFieldCanHoldIsDropped) {
    static const struct {
        const char* key;
        const char* field;
        int length;
        bool kept;
    } cases[] = {
        {"capture/folder", "captureFolder", 4096, true},
        {"capture/folder", "captureFolder", 4097, false},
        {"coverage/levelFiles", "levelFiles", 32767, true},
        {"coverage/levelFiles", "levelFiles", 32768, false},
    };
    for (const auto& c : cases) {
        // The slash counts too: for 4097, one '/' and 4096 letters.
        const QString text = QLatin1Char('/') + QString(c.length - 1, QLatin1Char('a'));
        // Has to be stored before the pages are built, since nothing below asks them to load
        // again.
        QSettings(QStringLiteral("ostrake"), QStringLiteral("ostrake"))
            .setValue(QString::fromLatin1(c.key), text);
        CFakeDialogs dialogs;
        CPropertyPageBase capture(PageKind::Capture, dialogs);
        CPropertyPageCoverage coverage(dialogs);
        // Compared as std::string because == on two char pointers would compare addresses. The
        // casts give both arms one type.
        QWidget& page = std::string(c.field) == "levelFiles" ? static_cast<QWidget&>(coverage)
                                                             : static_cast<QWidget&>(capture);
        // Compares the whole text, not just whether there is some: a QLineEdit holds 32767
        // characters by default and silently cuts what is longer, which would leave a different
        // path in the field.
        EXPECT_EQ(Child<QLineEdit>(page, c.field)->text(), c.kept ? text : QString())
            << c.field << " " << c.length;
    }
}

}  // namespace
}  // namespace ostrake::test
