// Small text helpers shared by the readers of the system's text files.
#pragma once

#include <string>
#include <string_view>
#include <utility>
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

// A fixed set of texts (views into storage that outlives it), each with a number: one flat
// table, probed in place, so that a look-up allocates nothing and follows no pointer chain.
class CTextIndex {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // The texts and their numbers; of a text given twice, the first number holds.
    void Assign(const std::vector<std::pair<std::string_view, std::size_t>>& texts);
    // The number of text, or kNone when it is not in the set.
    std::size_t Find(std::string_view text) const;
    bool Contains(std::string_view text) const { return Find(text) != kNone; }

private:
    static std::size_t Hash(std::string_view text);
    // A text, its number and its hash, which spares a look-up that misses reading the texts
    // it passes (each a load from elsewhere in memory).
    struct CSlot {
        std::string_view text;
        std::size_t number = kNone;
        std::size_t hash = 0;
    };
    // Empty views are free slots; the empty text has a number of its own.
    std::vector<CSlot> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_empty = kNone;
};

// The text for one line of a report: each control character but the tab (below 0x20, and 0x7F)
// written as "\r", "\n" or "\xHH", so that a name holding a line end cannot add lines of its own.
// Text without control characters is returned as it is.
std::string OneLine(std::string_view text);
// The same, appended to line.
void AppendOneLine(std::string& line, std::string_view text);

inline bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

inline bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace ostrake
