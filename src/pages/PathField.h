// Path fields: how a field holds several paths, and dropping files and folders onto a field.
#pragma once

#include <string>
#include <vector>

#include <QString>

class QLineEdit;

namespace ostrake {

// A field that holds several paths shows each in double quotes, separated by blanks, as Qt's
// file dialog does: "/levels/LEVEL1.PHD" "/levels/My; Level.PHD". Inside the quotes "" stands
// for one ". A text that does not start with a double quote is a single path, exactly as typed,
// so that a path holding blanks, semicolons or quotes can still be typed as it is.
QString JoinPathList(const std::vector<std::string>& paths);
std::vector<std::string> SplitPathList(const std::string& text);

// Makes a drop of local files or folders onto edit replace its text with their paths (never
// file:// addresses): one path, or with several true a list as above. Drops of anything else,
// or of more than one path when several is false, are refused.
void AcceptPathDrops(QLineEdit& edit, bool several);

}  // namespace ostrake
