#include "app/OstrakeApp.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

#include "pages/QtPageDialogs.h"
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

    CQtPageDialogs dialogs;
    CToolSheet sheet(dialogs);
    sheet.exec();
    return 0;
}

}  // namespace ostrake
