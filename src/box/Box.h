// CBox: an axis-aligned rectangle of a texture page, with half-open ranges; and TexVertex, the
// vertex record of a textured primitive from which rectangles are built.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ostrake {

// The vertex record of a textured primitive. Only oneOverW, sOverW and tOverW are used; the
// texture coordinates in page pixels are s = sOverW / oneOverW and t = tOverW / oneOverW.
struct TexVertex {
    float unused0[8] = {};
    float oneOverW = 0.0f;
    float sOverW = 0.0f;
    float tOverW = 0.0f;
    float unused1[4] = {};
};

// One palette-index byte per pixel: the only texture format that is kept and written.
constexpr int TEX_FORMAT_P8 = 5;

// Covers the pixels m_x0 <= x < m_x1, m_y0 <= y < m_y1; pixel (0, 0) is the page's top left.
class CBox {
public:
    // The empty box (0, -1, 0, -1).
    CBox() = default;
    CBox(std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1)
        : m_x0(x0), m_x1(x1), m_y0(y0), m_y1(y1) {}
    // The bounding box of the texture coordinates of count vertices (the pixel at the largest
    // coordinate included); the empty box when they span fewer than two values on an axis.
    CBox(int count, const TexVertex* vertices);
    virtual ~CBox() = default;
    CBox(const CBox&) = default;
    CBox& operator=(const CBox&) = default;

    bool IsValid() const { return m_x0 <= m_x1 && m_y0 <= m_y1; }
    // Shares at least one pixel with o (touching edges do not count).
    bool Overlaps(const CBox& o) const {
        return m_x0 < o.m_x1 && o.m_x0 < m_x1 && m_y0 < o.m_y1 && o.m_y0 < m_y1;
    }
    // Lies within o; equal boxes lie within each other.
    bool IsInside(const CBox& o) const {
        return o.m_x0 <= m_x0 && m_x1 <= o.m_x1 && o.m_y0 <= m_y0 && m_y1 <= o.m_y1;
    }
    // Grows this box to the bounding box of both (no special case for the empty box).
    void Union(const CBox& o);
    // Lexicographic over (x0, x1, y0, y1).
    bool operator<(const CBox& o) const;
    bool operator==(const CBox& o) const {
        return m_x0 == o.m_x0 && m_x1 == o.m_x1 && m_y0 == o.m_y0 && m_y1 == o.m_y1;
    }
    bool operator!=(const CBox& o) const { return !(*this == o); }

    // "(x0--x1)(y0--y1)", the form that names region bitmaps and equivalence entries.
    std::string Text() const;
    // The same, appended to text.
    void AppendText(std::string& text) const;
    std::int64_t Width() const { return std::int64_t{m_x1} - m_x0; }
    std::int64_t Height() const { return std::int64_t{m_y1} - m_y0; }

    std::int32_t m_x0 = 0;
    std::int32_t m_x1 = -1;
    std::int32_t m_y0 = 0;
    std::int32_t m_y1 = -1;
};

// Reads the rectangle notation at the start of a name as sscanf with
// "(%d--%d)(%d--%d)" would: true when all four numbers were read. False as well when a number
// lies beyond the range of a 32-bit int, or when the name holds a CR or LF anywhere (such a
// name is no texture name: written out, it would break its line). What follows the notation
// is not tested otherwise.
bool ParseBoxName(std::string_view name, CBox& box);

}  // namespace ostrake
