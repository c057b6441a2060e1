/*
 * Turns a list of paths into the one text a field holds and back, without any shared state.
 * SplitPathList reads what JoinPathList wrote as the same paths, except that an empty list comes
 * back as one empty path.
 */
#include "pages/model/PathList.h"

namespace ostrake {

namespace {

constexpr char kQuote = '"';

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::string JoinPathList(const std::vector<std::string>& paths) {
    // A lone path stays bare unless it begins with a quote, which SplitPathList would take for the
    // start of a list.
    if (paths.size() == 1 && (paths[0].empty() || paths[0][0] != kQuote)) {
        return paths[0];
    }
    std::string text;
    for (const std::string& path : paths) {
        if (!text.empty()) {
            text += ' ';
        }
        text += kQuote;
        for (char c : path) {
            text += c;
            if (c == kQuote) {
                text += kQuote;
            }
        }
        text += kQuote;
    }
    return text;
}

std::vector<std::string> SplitPathList(const std::string& text) {
    if (text.empty() || text[0] != kQuote) {
        return {text};
    }
    std::vector<std::string> paths;
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        std::string path;
        if (text[i] != kQuote) {
            // A bare word between quoted paths: up to the next blank.
            while (i < text.size() && !IsBlank(text[i])) {
                path += text[i++];
            }
        } else {
            ++i;
            // Up to the closing quote (or the end of an unclosed one); "" is a quote.
            while (i < text.size()) {
                if (text[i] == kQuote) {
                    // The doubled quote is looked for before the closing one; otherwise "a""b"
                    // would end at a and go on with a second path b.
                    if (i + 1 < text.size() && text[i + 1] == kQuote) {
                        path += kQuote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                path += text[i++];
            }
        }
        paths.push_back(path);
    }
    return paths;
}

}  // namespace ostrake
