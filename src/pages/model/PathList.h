// How a field holds several paths: each in double quotes, separated by blanks, as the file
// dialogs show them: "/levels/LEVEL1.PHD" "/levels/My; Level.PHD". Inside the quotes "" stands
// for one ". A text that does not start with a double quote is a single path, exactly as typed,
// so that a path holding blanks, semicolons or quotes can still be typed as it is.
#pragma once

#include <string>
#include <vector>

namespace ostrake {

std::string JoinPathList(const std::vector<std::string>& paths);
std::vector<std::string> SplitPathList(const std::string& text);

}  // namespace ostrake
