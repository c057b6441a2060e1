// Dropping files and folders onto a path field.
#pragma once

class QLineEdit;

namespace ostrake {

// Makes a drop of local files or folders onto edit replace its text with their paths (never
// file:// addresses): one path, or with several true a path list (PathList.h). Drops of anything
// else, or of more than one path when several is false, are refused.
void AcceptPathDrops(QLineEdit& edit, bool several);

}  // namespace ostrake
