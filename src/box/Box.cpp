#include "box/Box.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// One "%d" conversion: optional white space, a sign, digits. A value beyond the range of a
// 32-bit int is no number of a rectangle: false, as for no digits at all.
bool ScanInt(std::string_view text, std::size_t& pos, std::int32_t& value) {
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
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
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

bool ScanLiteral(std::string_view text, std::size_t& pos, const char* literal) {
    for (const char* p = literal; *p != '\0'; ++p, ++pos) {
        if (pos >= text.size() || text[pos] != *p) {
            return false;
        }
    }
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
    // "(%d--%d)(%d--%d)", room reserved for four numbers of a sign and ten digits each.
    text.reserve(text.size() + 4 * 11 + 7);
    const auto put = [&text](std::int32_t value, std::string_view after) {
        char digits[11];
        text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
        text.append(after);
    };
    text += '(';
    put(m_x0, "--");
    put(m_x1, ")(");
    put(m_y0, "--");
    put(m_y1, ")");
}

bool ParseBoxName(std::string_view name, CBox& box) {
    // A line end in a name would split the line that lists or groups it. One pass over the name:
    // a search for either of two characters looks each one up in the pair.
    for (const char c : name) {
        if (c == '\r' || c == '\n') {
            return false;
        }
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
