/*
 * Pins down how CBox behaves: which boxes are valid, when two overlap or one lies inside the
 * other, how they join and sort, how a box comes from the vertices of a primitive, and how it is
 * written as text and read back. Bounds are given as x0, x1, y0, y1, and the ends x1 and y1 are
 * exclusive. Most tests walk a table of named cases, and the name is printed with a failure.
 */
#include "box/Box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ostrake {
namespace {

// Plain numbers in the order of CBox's constructor, both x before both y, so that expected bounds
// don't pass through the class under test.
struct BoxValues {
    std::int32_t x0, x1, y0, y1;
};

// Uses EXPECT rather than ASSERT, so one run shows all the bounds that are wrong.
void ExpectBox(const CBox& box, BoxValues expected, const char* name) {
    EXPECT_EQ(box.m_x0, expected.x0) << name;
    EXPECT_EQ(box.m_x1, expected.x1) << name;
    EXPECT_EQ(box.m_y0, expected.y0) << name;
    EXPECT_EQ(box.m_y1, expected.y1) << name;
}

TEST(BoxTest, DefaultBoxIsTheEmptyBoxAndInvalid) {
    const CBox box;
    ExpectBox(box, {0, -1, 0, -1}, "default");
    EXPECT_FALSE(box.IsValid());
    // The separator is two dashes and the number brings its own sign, hence three dashes before
    // the 1.
    EXPECT_EQ(box.Text(), "(0---1)(0---1)");
}

// A range is valid when its start is not beyond its end. Zero width passes, as 3 to 3 does; 1 to 0
// fails, and one bad range is enough to make the box invalid.
TEST(BoxTest, IsValidComparesEachRange) {
    static const struct {
        const char* name;
        CBox box;
        bool valid;
    } cases[] = {
        {"ordinary", CBox(0, 8, 0, 8), true},    {"zero width", CBox(3, 3, 0, 5), true},
        {"zero height", CBox(0, 5, 3, 3), true}, {"x inverted", CBox(1, 0, 0, 5), false},
        {"y inverted", CBox(0, 5, 6, 5), false}, {"negative bounds", CBox(-5, -1, -9, -2), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.box.IsValid(), c.valid) << c.name;
    }
}

// With exclusive ends, x 0 to 8 covers columns 0 to 7 and shares none with 8 to 16; 0 to 9 shares
// column 8. Both axes must share something, so boxes that only touch at an edge or a corner don't
// overlap.
TEST(BoxTest, OverlapsNeedsASharedPixelAndIsSymmetric) {
    static const struct {
        const char* name;
        CBox a, b;
        bool overlaps;
    } cases[] = {
        {"sharing an edge", CBox(0, 8, 0, 8), CBox(8, 16, 0, 8), false},
        {"one column shared", CBox(0, 9, 0, 8), CBox(8, 16, 0, 8), true},
        {"sharing a corner", CBox(0, 8, 0, 8), CBox(8, 16, 8, 16), false},
        {"one pixel shared at a corner", CBox(0, 9, 0, 9), CBox(8, 16, 8, 16), true},
        {"contained", CBox(0, 16, 0, 16), CBox(4, 8, 4, 8), true},
        {"equal", CBox(2, 4, 2, 4), CBox(2, 4, 2, 4), true},
        {"apart in y only", CBox(0, 8, 0, 4), CBox(0, 8, 4, 8), false},
        {"crossing", CBox(4, 6, 0, 16), CBox(0, 16, 4, 6), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.Overlaps(c.b), c.overlaps) << c.name;
        // The same pair the other way round, as the answer must not depend on which box is asked.
        EXPECT_EQ(c.b.Overlaps(c.a), c.overlaps) << c.name << " (reversed)";
    }
}

// Equal bounds count as inside, so a box is inside itself. A single bound beyond the outer box is
// enough to fail, such as x1 of 9 against 8.
TEST(BoxTest, IsInsideAllowsSharedBounds) {
    static const struct {
        const char* name;
        CBox inner, outer;
        bool inside;
    } cases[] = {
        {"strictly inside", CBox(2, 4, 2, 4), CBox(0, 8, 0, 8), true},
        {"equal", CBox(2, 4, 2, 4), CBox(2, 4, 2, 4), true},
        {"larger", CBox(0, 8, 0, 8), CBox(2, 4, 2, 4), false},
        {"on the edges", CBox(0, 8, 0, 4), CBox(0, 8, 0, 8), true},
        {"one column beyond", CBox(0, 9, 0, 8), CBox(0, 8, 0, 8), false},
        {"one row above", CBox(0, 8, -1, 8), CBox(0, 8, 0, 8), false},
        {"disjoint", CBox(10, 12, 0, 2), CBox(0, 8, 0, 8), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.inner.IsInside(c.outer), c.inside) << c.name;
    }
}

// The empty box is not neutral here: joining (4, 8, 4, 8) with (0, -1, 0, -1) takes the smaller
// starts and the larger ends and gives (0, 8, 0, 8).
TEST(BoxTest, UnionGrowsToTheBoundingBox) {
    static const struct {
        const char* name;
        CBox a, b;
        BoxValues expected;
    } cases[] = {
        {"apart", CBox(0, 8, 0, 8), CBox(16, 24, 4, 12), {0, 24, 0, 12}},
        {"contained", CBox(0, 16, 0, 16), CBox(4, 8, 4, 8), {0, 16, 0, 16}},
        {"with the empty box", CBox(4, 8, 4, 8), CBox(), {0, 8, 0, 8}},
        {"negative", CBox(-4, 2, 3, 5), CBox(0, 1, -7, 4), {-4, 2, -7, 5}},
    };
    for (const auto& c : cases) {
        // Union changes the box it is called on, so it works on a copy of the constant case.
        CBox box = c.a;
        box.Union(c.b);
        ExpectBox(box, c.expected, c.name);
    }
}

// The first bound that differs decides, whatever the later ones say: x0 of 0 sorts before 1
// although its other bounds are larger. Equal boxes are not less than each other, which sorting
// and ordered containers require.
TEST(BoxTest, LessThanIsLexicographicOverX0X1Y0Y1) {
    static const struct {
        const char* name;
        CBox a, b;
        bool less;
    } cases[] = {
        {"x1 decides before y0", CBox(0, 8, 5, 6), CBox(0, 9, 0, 1), true},
        {"x1 decides before y0, reversed", CBox(0, 9, 0, 1), CBox(0, 8, 5, 6), false},
        {"equal", CBox(1, 2, 3, 4), CBox(1, 2, 3, 4), false},
        {"x0 first", CBox(0, 100, 100, 100), CBox(1, 0, 0, 0), true},
        {"y0 third", CBox(1, 2, 2, 9), CBox(1, 2, 3, 0), true},
        {"y1 last", CBox(1, 2, 3, 4), CBox(1, 2, 3, 5), true},
        {"signed", CBox(-1, 0, 0, 0), CBox(0, 0, 0, 0), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a < c.b, c.less) << c.name;
    }
}

// Stores s and t multiplied by oneOverW, so dividing by it gives them back: s of 8 with 0.5 is
// stored as 4, and 4 / 0.5 is 8.
TexVertex Vertex(float s, float t, float oneOverW = 1.0f) {
    TexVertex v;
    v.oneOverW = oneOverW;
    v.sOverW = s * oneOverW;
    v.tOverW = t * oneOverW;
    return v;
}

// The end is the largest coordinate cut to a whole number plus one: 10.7 to 20.2 gives 10 to 21.
// The expected bounds fit a search whose smallest value starts at 256 and whose largest starts at
// 0, so 300 to 310 gives 256 to 311 and a lone vertex at -5 gives -5 to 1. Where smallest and
// largest are equal on an axis, the result is the empty box.
TEST(BoxTest, VertexBoxIncludesThePixelAtTheLargestCoordinate) {
    // Each ordered comparison with NaN is false, so such a vertex moves neither the smallest nor
    // the largest value.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<TexVertex> vertices;
        BoxValues expected;
    } cases[] = {
        {"whole page", {Vertex(0, 0), Vertex(255, 255)}, {0, 256, 0, 256}},
        {"never-widened bounds", {Vertex(255, 255), Vertex(0, 0)}, {0, 256, 0, 256}},
        {"fractions truncate", {Vertex(10.7f, 3), Vertex(20.2f, 9)}, {10, 21, 3, 10}},
        {"one pixel wide", {Vertex(5, 0), Vertex(5, 9)}, {0, -1, 0, -1}},
        {"one pixel high", {Vertex(0, 7), Vertex(9, 7)}, {0, -1, 0, -1}},
        {"no vertices", {}, {0, -1, 0, -1}},
        {"one vertex on the page", {Vertex(5, 5)}, {0, -1, 0, -1}},
        {"negative coordinate", {Vertex(-3, 2), Vertex(4, 6)}, {-3, 5, 2, 7}},
        {"beyond 256", {Vertex(300, 2), Vertex(310, 6)}, {256, 311, 2, 7}},
        {"one negative vertex", {Vertex(-5, -5)}, {-5, 1, -5, 1}},
        {"divided by oneOverW", {Vertex(8, 4, 0.5f), Vertex(16, 12, 0.5f)}, {8, 17, 4, 13}},
        {"three vertices", {Vertex(4, 9), Vertex(2, 20), Vertex(30, 1)}, {2, 31, 1, 21}},
        {"NaN changes nothing", {Vertex(2, 2), Vertex(nan, nan), Vertex(6, 6)}, {2, 7, 2, 7}},
    };
    for (const auto& c : cases) {
        // For the case without vertices data() may be null; the count of 0 goes with it.
        const CBox box(static_cast<int>(c.vertices.size()), c.vertices.data());
        ExpectBox(box, c.expected, c.name);
    }
}

TEST(BoxTest, TextIsTheRegionNotation) {
    EXPECT_EQ(CBox(0, 64, 0, 32).Text(), "(0--64)(0--32)");
    EXPECT_EQ(CBox(-3, 5, 2, 7).Text(), "(-3--5)(2--7)");
    // The widest numbers an int can hold are written in full, signs included.
    EXPECT_EQ(CBox(INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX).Text(),
              "(-2147483648--2147483647)(-2147483648--2147483647)");
}

// The notation must begin the text, and whatever follows it is accepted, except that a CR or LF
// anywhere makes the name fail. Blanks and a plus sign may stand before a number, but no blank
// before the first parenthesis. A number outside int is refused rather than wrapped: in
// "16---2147483649" the third dash is the sign, and the value is one below the smallest int.
TEST(BoxTest, ParseBoxNameReadsTheNotationAtTheStart) {
    static const struct {
        const char* name;
        const char* text;
        bool parsed;
        BoxValues expected;
    } cases[] = {
        {"bitmap", "(0--64)(0--32).bmp", true, {0, 64, 0, 32}},
        {"other extension", "(8--16)(0--8).png", true, {8, 16, 0, 8}},
        {"no extension", "(1--2)(3--4)", true, {1, 2, 3, 4}},
        {"anything after", "(1--2)(3--4)x", true, {1, 2, 3, 4}},
        {"negative", "(-3--5)(2--7).bmp", true, {-3, 5, 2, 7}},
        {"blanks and signs before numbers", "( 1-- +2)(\t3--4)", true, {1, 2, 3, 4}},
        {"Complete.bmp", "Complete.bmp", false, {0, -1, 0, -1}},
        {"single dash", "(0-64)(0--32).bmp", false, {0, -1, 0, -1}},
        {"last number missing", "(0--64)(0--).bmp", false, {0, -1, 0, -1}},
        {"prefix", "x(0--1)(0--1).bmp", false, {0, -1, 0, -1}},
        {"blank before the parenthesis", " (0--1)(0--1).bmp", false, {0, -1, 0, -1}},
        {"empty", "", false, {0, -1, 0, -1}},
        {"int extremes", "(-2147483648--2147483647)(0--1)", true, {INT32_MIN, INT32_MAX, 0, 1}},
        {"x0 beyond int", "(2147483648--4)(16--32).bmp", false, {0, -1, 0, -1}},
        {"y1 below int", "(0--4)(16---2147483649).bmp", false, {0, -1, 0, -1}},
        {"beyond 64 bits", "(0--99999999999999999999)(0--1)", false, {0, -1, 0, -1}},
        {"LF after the notation", "(0--8)(0--8)\n.bmp", false, {0, -1, 0, -1}},
        {"CR at the end", "(0--8)(0--8).bmp\r", false, {0, -1, 0, -1}},
        {"LF as a blank before a number", "(0--8)(\n0--8)", false, {0, -1, 0, -1}},
    };
    for (const auto& c : cases) {
        CBox box;
        EXPECT_EQ(ParseBoxName(c.text, box), c.parsed) << c.name;
        // The bounds are compared only after a successful parse; for a refused name the return
        // value is what counts.
        if (c.parsed) {
            ExpectBox(box, c.expected, c.name);
        }
    }
}

}  // namespace
}  // namespace ostrake
