#include "app/OstrakeApp.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "pages/QtPageDialogs.h"
#include "pages/SettingsCheck.h"
#include "pages/ToolSheet.h"

namespace ostrake {

int COstrakeApp::Run(int argc, char** argv) {
    QApplication application(argc, argv);
    // Message boxes carry the executable's name without its extension.
    if (argc > 0 && argv[0] != nullptr) {
        QApplication::setApplicationName(
            QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName());
    }
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/ostrake.png")));

    // An unsound settings file is left as it is: this run starts from the defaults and
    // remembers into a folder of its own.
    QTemporaryDir settingsFallback;
    const QString unsound = UnsoundSettingsFile(
        QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation),
        QStringLiteral("ostrake"));
    if (!unsound.isEmpty()) {
        KeepSettingsIn(settingsFallback.path());
        QMessageBox::warning(nullptr, QStringLiteral("Ostrake"),
                             unsound + QStringLiteral(": the window starts with its defaults and "
                                                      "remembers nothing this time."));
    }

    CQtPageDialogs dialogs;
    CToolSheet sheet(dialogs);
    sheet.exec();
    return 0;
}

}  // namespace ostrake
