#include "platform/Text.h"

#include <algorithm>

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

std::string_view CTextStore::Add(std::string_view text) {
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < text.size()) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(kBlockSize, text.size()));
    }
    std::string& block = m_blocks.back();
    const std::size_t offset = block.size();
    block.append(text);  // within the capacity: the block's bytes do not move
    return std::string_view(block).substr(offset, text.size());
}

}  // namespace ostrake
