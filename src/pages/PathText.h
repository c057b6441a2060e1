// Conversions between the 8-bit path and message texts of the core and Qt's strings.
#pragma once

#include <string>

#include <QFile>
#include <QString>

namespace ostrake {

// A path as the file system names it (the locale's encoding).
inline std::string ToPathText(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

inline QString FromPathText(const std::string& text) {
    return QFile::decodeName(QByteArray::fromStdString(text));
}

}  // namespace ostrake
