/*
 * Screens the settings files by their file information alone, and can redirect QSettings to
 * another folder. The check has to come before a QSettings object reads them.
 */
#include "pages/SettingsCheck.h"

#include <QFileInfo>
#include <QSettings>

namespace ostrake {

QString UnsoundSettingsFile(const QStringList& configFolders, const QString& owner) {
    const QString name = owner + QStringLiteral(".conf");
    for (const QString& folder : configFolders) {
        for (const QString& path : {folder + QLatin1Char('/') + owner + QLatin1Char('/') + name,
                                    folder + QLatin1Char('/') + name}) {
            const QFileInfo info(path);
            // A missing file is no problem: QSettings simply finds no values there.
            if (!info.exists()) {
                continue;
            }
            if (!info.isFile()) {
                return QStringLiteral("Settings file %1 is not a regular file").arg(path);
            }
            // A file of exactly 1048576 bytes passes; one byte more is refused.
            if (info.size() > kMaxSettingsBytes) {
                return QStringLiteral("Settings file %1 is larger than %2 MB")
                    .arg(path)
                    .arg(kMaxSettingsBytes / (1024 * 1024));
            }
        }
    }
    return QString();
}

// Covers both formats and both scopes. QSettings objects that already exist keep their old path,
// so call it before creating the ones to be redirected.
void KeepSettingsIn(const QString& folder) {
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
            QSettings::setPath(format, scope, folder);
        }
    }
}

}  // namespace ostrake
