// Small text helpers shared by the readers of the system's text files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrake {

// True for space, tab, line feed, carriage return, vertical tab and form feed.
inline bool IsTextSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The text without leading and trailing white space (the six characters above).
std::string Trim(std::string_view text);
// The same as a view into text, for callers that need no copy.
std::string_view TrimView(std::string_view text);

// Texts kept in large blocks that never move: a text added stays where it is, and its view
// valid, for the life of the store. Many small texts cost no allocation each.
class CTextStore {
public:
    std::string_view Add(std::string_view text);

private:
    static constexpr std::size_t kBlockSize = 64 * 1024;
    std::vector<std::string> m_blocks;  // each filled only up to the capacity it was given
};

inline bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace ostrake
