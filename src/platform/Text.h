// Small text helpers shared by the readers of the system's text files.
#pragma once

#include <string>
#include <string_view>

namespace ostrake {

// True for space, tab, line feed, carriage return, vertical tab and form feed.
inline bool IsTextSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The text without leading and trailing white space (the six characters above).
std::string Trim(std::string_view text);
// The same as a view into text, for callers that need no copy.
std::string_view TrimView(std::string_view text);

inline bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace ostrake
