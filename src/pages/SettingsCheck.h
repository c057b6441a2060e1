// Settings files the window must not open: anything that could hang it or swamp its memory.
#pragma once

#include <QString>
#include <QStringList>

namespace ostrake {

// The largest settings file the window reads; its own holds a few paths.
constexpr qint64 kMaxSettingsBytes = 1024 * 1024;

// The first of the files that the window's settings read under each configuration folder
// (OWNER/OWNER.conf, then OWNER.conf) that exists and is not a regular file of at most
// kMaxSettingsBytes, with what is wrong with it; empty when every one is sound. Looks at the
// files without opening them: a FIFO would block the opening.
QString UnsoundSettingsFile(const QStringList& configFolders, const QString& owner);

// Sends the window's settings to folder for the rest of the run, so that no unsound file is
// read or written.
void KeepSettingsIn(const QString& folder);

}  // namespace ostrake
