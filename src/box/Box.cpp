#include "box/Box.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace ostrake {
namespace {

// Truncation toward zero as the x86 conversion does it: values that do not fit give INT_MIN.
std::int32_t TruncateToInt(float value) {
    if (!(value > -2147483904.0f && value < 2147483648.0f)) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// One "%d" conversion: optional white space, a sign, digits. A value beyond the range of a
// 32-bit int is no number of a rectangle: false, as for no digits at all.
bool ScanAnyInt(std::string_view text, std::size_t& pos, std::int32_t& value) {
    std::size_t i = pos;
    // White space as the C locale has it, whatever locale the program runs in.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    // Counted in 64 bits and held at the first value past the range, however many digits follow.
    constexpr std::int64_t kPastRange = std::int64_t{1} << 31 | 1;
    std::int64_t magnitude = 0;
    const std::size_t digitsStart = i;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        magnitude = std::min(magnitude * 10 + (text[i] - '0'), kPastRange);
    }
    const std::int64_t parsed = negative ? -magnitude : magnitude;
    if (i == digitsStart || parsed < std::numeric_limits<std::int32_t>::min() ||
        parsed > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    value = static_cast<std::int32_t>(parsed);
    pos = i;
    return true;
}

// The same, with the usual number read in line: digits alone, fewer than ten of them, which
// cannot leave the range.
inline bool ScanInt(std::string_view text, std::size_t& pos, std::int32_t& value) {
    std::size_t i = pos;
    std::int32_t small = 0;
    for (; i < text.size() && i - pos < 9 && IsDigit(text[i]); ++i) {
        small = small * 10 + (text[i] - '0');
    }
    if (i > pos && (i == text.size() || !IsDigit(text[i]))) {
        value = small;
        pos = i;
        return true;
    }
    return ScanAnyInt(text, pos, value);
}

// Compared a character at a time, which the known length unrolls: a call of memcmp costs more
// than these one or two characters.
template <std::size_t N>
bool ScanLiteral(std::string_view text, std::size_t& pos, const char (&literal)[N]) {
    constexpr std::size_t kLength = N - 1;
    if (text.size() - pos < kLength) {
        return false;
    }
    for (std::size_t k = 0; k < kLength; ++k) {
        if (text[pos + k] != literal[k]) {
            return false;
        }
    }
    pos += kLength;
    return true;
}

}  // namespace

CBox::CBox(int count, const TexVertex* vertices) {
    float minS = 256.0f;
    float minT = 256.0f;
    float maxS = 0.0f;
    float maxT = 0.0f;
    for (int i = 0; i < count; ++i) {
        const float s = vertices[i].sOverW / vertices[i].oneOverW;
        const float t = vertices[i].tOverW / vertices[i].oneOverW;
        if (s < minS) {
            minS = s;
        }
        if (t < minT) {
            minT = t;
        }
        if (s > maxS) {
            maxS = s;
        }
        if (t > maxT) {
            maxT = t;
        }
    }
    if (minS < maxS && minT < maxT) {
        m_x0 = TruncateToInt(minS);
        m_x1 = static_cast<std::int32_t>(static_cast<std::int64_t>(TruncateToInt(maxS)) + 1);
        m_y0 = TruncateToInt(minT);
        m_y1 = static_cast<std::int32_t>(static_cast<std::int64_t>(TruncateToInt(maxT)) + 1);
    }
}

void CBox::Union(const CBox& o) {
    m_x0 = std::min(m_x0, o.m_x0);
    m_x1 = std::max(m_x1, o.m_x1);
    m_y0 = std::min(m_y0, o.m_y0);
    m_y1 = std::max(m_y1, o.m_y1);
}

bool CBox::operator<(const CBox& o) const {
    if (m_x0 != o.m_x0) {
        return m_x0 < o.m_x0;
    }
    if (m_x1 != o.m_x1) {
        return m_x1 < o.m_x1;
    }
    if (m_y0 != o.m_y0) {
        return m_y0 < o.m_y0;
    }
    return m_y1 < o.m_y1;
}

std::string CBox::Text() const {
    std::string text;
    AppendText(text);
    return text;
}

void CBox::AppendText(std::string& text) const {
    // "(%d--%d)(%d--%d)", made here and appended at once. A number takes eleven characters at
    // most (a sign and ten digits), a separator two.
    constexpr std::size_t kNumber = 11;
    char buffer[1 + 4 * (kNumber + 2)];
    char* out = buffer;
    const auto put = [&out](std::int32_t value, std::string_view after) {
        out = std::to_chars(out, out + kNumber, value).ptr;
        out = std::copy(after.begin(), after.end(), out);
    };
    *out++ = '(';
    put(m_x0, "--");
    put(m_x1, ")(");
    put(m_y0, "--");
    put(m_y1, ")");
    text.append(buffer, out);
}

bool ParseBoxName(std::string_view name, CBox& box) {
    // A line end in a name would split the line that lists or groups it.
    if (std::memchr(name.data(), '\n', name.size()) != nullptr ||
        std::memchr(name.data(), '\r', name.size()) != nullptr) {
        return false;
    }
    std::size_t pos = 0;
    std::int32_t v[4];
    if (!ScanLiteral(name, pos, "(") || !ScanInt(name, pos, v[0]) ||
        !ScanLiteral(name, pos, "--") || !ScanInt(name, pos, v[1]) ||
        !ScanLiteral(name, pos, ")(") || !ScanInt(name, pos, v[2]) ||
        !ScanLiteral(name, pos, "--") || !ScanInt(name, pos, v[3])) {
        return false;
    }
    box = CBox(v[0], v[1], v[2], v[3]);
    return true;
}

}  // namespace ostrake
