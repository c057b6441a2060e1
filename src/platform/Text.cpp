/*
 * Trims text, makes it fit one report line, and stores and looks up many texts. AppendOneLine
 * skims eight bytes at a time with MayHoldControl and looks at single bytes only where that
 * reports something or fewer than eight remain. CTextStore hands out views that stay valid while
 * the store lives, whereas CTextIndex keeps only views, whose bytes must outlive it. Until Assign
 * has filled the index, Find returns kNone.
 */
#include "platform/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

namespace {

// Whether any of the eight bytes at p is a control character (below 0x20, or 0x7F), the tab
// included: a word's bytes tested at once, without telling which.
bool MayHoldControl(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    constexpr std::uint64_t kOnes = ~std::uint64_t{0} / 255;
    const auto anyBelow = [](std::uint64_t x, std::uint64_t n) {
        // Subtracting n from each byte sets the top bit of those below n: 0x09 - 0x20 gives 0xE9.
        // "& ~x" drops bytes that had the top bit already, such as those of UTF-8 sequences. A
        // borrow can wrongly mark a higher byte, but only when a lower one truly is below n, so
        // the answer for the whole word holds.
        return (x - kOnes * n) & ~x & kOnes * 0x80;
    };
    // The XOR turns 0x7F into 0, the only value below 1.
    return (anyBelow(word, 0x20) | anyBelow(word ^ kOnes * 0x7F, 1)) != 0;
}

}  // namespace

void AppendOneLine(std::string& line, std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    // Runs of printable characters are appended whole: nearly every text is one such run.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        while (i + 8 <= text.size() && !MayHoldControl(text.data() + i)) {
            i += 8;
        }
        if (i == text.size()) {
            break;
        }
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 0x20 && byte != 0x7F) || c == '\t') {
            // The byte belongs to the current run: start stays where it is, and the run is
            // appended later in one piece.
            continue;
        }
        line.append(text, start, i - start);
        start = i + 1;
        if (c == '\r') {
            line += "\\r";
        } else if (c == '\n') {
            line += "\\n";
        } else {
            line += "\\x";
            line += digits[byte >> 4];
            line += digits[byte & 0xF];
        }
    }
    line.append(text, start, std::string_view::npos);
}

std::string OneLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    AppendOneLine(line, text);
    return line;
}

std::string_view CTextStore::Add(std::string_view text) {
    // A text that does not fit starts a new block, and the room left in the old one stays unused.
    // When m_blocks grows, the string objects move but their heap bytes do not, which keeps
    // earlier views valid.
    if (m_blocks.empty() || m_blocks.back().capacity() - m_blocks.back().size() < text.size()) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(kBlockSize, text.size()));
    }
    std::string& block = m_blocks.back();
    const std::size_t offset = block.size();
    block.append(text);  // within the capacity: the block's bytes do not move
    return std::string_view(block).substr(offset, text.size());
}

std::size_t CTextIndex::Hash(std::string_view text) {
    // The first and last eight bytes and the length: enough to tell names apart that are
    // mostly hexadecimal keys, at the cost of a few loads.
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    std::memcpy(&head, text.data(), std::min<std::size_t>(text.size(), 8));
    if (text.size() > 8) {
        // The tail does not overlap the head: 12 characters give bytes 0-7 and 8-11. With 20,
        // bytes 8-11 are left out, so texts differing only there share a hash and are told apart
        // by comparing them.
        const std::size_t n = std::min<std::size_t>(text.size() - 8, 8);
        std::memcpy(&tail, text.data() + text.size() - n, n);
    }
    std::uint64_t hash = (head ^ text.size()) * 0x9E3779B97F4A7C15u;
    hash = (hash ^ (hash >> 29) ^ tail) * 0xBF58476D1CE4E5B9u;
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

void CTextIndex::Assign(const std::vector<std::pair<std::string_view, std::size_t>>& texts) {
    // The size is a power of two, so that m_mask can replace a division, and at least twice the
    // number of texts: 20 texts give 64 slots. The free slots are what ends each probe.
    std::size_t size = 16;
    while (size < 2 * texts.size()) {
        size *= 2;
    }
    m_slots.assign(size, CSlot());
    m_mask = size - 1;
    m_empty = kNone;
    for (const auto& [text, number] : texts) {
        if (text.empty()) {
            m_empty = m_empty == kNone ? number : m_empty;
            continue;
        }
        const std::size_t hash = Hash(text);
        std::size_t at = hash & m_mask;
        while (!m_slots[at].text.empty() &&
               (m_slots[at].hash != hash || m_slots[at].text != text)) {
            at = (at + 1) & m_mask;
        }
        if (m_slots[at].text.empty()) {
            m_slots[at] = {text, number, hash};
        }
    }
}

std::size_t CTextIndex::Find(std::string_view text) const {
    if (text.empty()) {
        return m_empty;
    }
    if (m_slots.empty()) {
        return kNone;
    }
    const std::size_t hash = Hash(text);
    // This must start and step as Assign does. Single texts are never removed, so the first free
    // slot proves that the text is absent.
    for (std::size_t at = hash & m_mask; !m_slots[at].text.empty(); at = (at + 1) & m_mask) {
        if (m_slots[at].hash == hash && m_slots[at].text == text) {
            return m_slots[at].number;
        }
    }
    return kNone;
}

}  // namespace ostrake
