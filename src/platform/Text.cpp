#include "platform/Text.h"

namespace ostrake {

std::string_view TrimView(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsTextSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && IsTextSpace(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::string Trim(std::string_view text) {
    return std::string(TrimView(text));
}

}  // namespace ostrake
