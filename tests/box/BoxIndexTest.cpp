/*
 * Checks that CBoxIndex answers AnyOverlaps and AnyContains just as a comparison with each box in
 * turn would. Two direct functions do that plain comparison and serve as the reference. The first
 * test holds both the index and the reference to a table of hand-written answers. The second
 * relies on the reference alone and puts many random queries to indexes of random size.
 */
#include "box/BoxIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace ostrake {
namespace {

bool AnyOverlapsDirectly(const std::vector<CBox>& boxes, const CBox& box) {
    return std::any_of(boxes.begin(), boxes.end(), [&](const CBox& b) { return b.Overlaps(box); });
}

// The query has to lie inside a single box of the list; boxes that cover it only together don't
// count. An empty list gives false.
bool AnyContainsDirectly(const std::vector<CBox>& boxes, const CBox& box) {
    return std::any_of(boxes.begin(), boxes.end(), [&](const CBox& b) { return box.IsInside(b); });
}

TEST(BoxIndexTest, AnswersAsComparingWithEveryBox) {
    // The width of a box from kMin to kMax does not fit 32 bits, so the case with these bounds
    // shows that the index copes with them.
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    static const struct {
        const char* name;
        std::vector<CBox> boxes;
        CBox query;
        bool overlaps;
        bool contains;
    } cases[] = {
        {"no boxes", {}, CBox(0, 8, 0, 8), false, false},
        {"equal box", {CBox(8, 16, 8, 16)}, CBox(8, 16, 8, 16), true, true},
        {"touching edges", {CBox(0, 8, 0, 8)}, CBox(8, 16, 0, 8), false, false},
        {"inside a whole-page box", {CBox(0, 256, 0, 256)}, CBox(100, 101, 7, 9), true, true},
        {"across the middle lines",
         {CBox(120, 136, 120, 136)},
         CBox(127, 129, 127, 129),
         true,
         true},
        {"small box in a far corner", {CBox(248, 256, 248, 256)}, CBox(0, 8, 0, 8), false, false},
        {"overlaps, contains not", {CBox(0, 10, 0, 10)}, CBox(5, 15, 5, 15), true, false},
        {"held by the second box",
         {CBox(0, 4, 0, 4), CBox(0, 64, 0, 64)},
         CBox(2, 6, 2, 6),
         true,
         true},
        {"box past the page holds one on the border",
         {CBox(250, 400, -20, 3)},
         CBox(255, 300, -5, 1),
         true,
         true},
        {"beyond the page on both sides, apart",
         {CBox(300, 400, 0, 8)},
         CBox(260, 290, 0, 8),
         false,
         false},
        {"beyond the page, overlapping", {CBox(300, 400, 0, 8)}, CBox(350, 500, 2, 3), true, false},
        {"extreme bounds", {CBox(kMin, kMax, kMin, kMax)}, CBox(-7, 9000, 3, 4), true, true},
        {"query without area inside", {CBox(0, 10, 0, 10)}, CBox(5, 5, 2, 8), true, true},
        {"inverted query", {CBox(0, 10, 0, 10)}, CBox(20, 5, 2, 8), false, true},
        {"empty box as query", {CBox(-5, 5, -5, 5)}, CBox(), true, true},
        {"inverted indexed box", {CBox(20, 5, 0, 10)}, CBox(6, 8, 2, 3), false, false},
        {"inverted indexed box overlapping", {CBox(20, 5, 0, 10)}, CBox(0, 30, 2, 3), true, false},
    };
    // Inverted boxes follow the bounds compared one by one. The query x 20 to 5 counts as held by
    // 0 to 10, since 20 is not below 0 and 5 is not above 10, yet it overlaps nothing, since 20 is
    // not below 10.
    for (const auto& c : cases) {
        const CBoxIndex index(c.boxes);
        EXPECT_EQ(index.AnyOverlaps(c.query), c.overlaps) << c.name;
        EXPECT_EQ(index.AnyContains(c.query), c.contains) << c.name;
        // The reference has to meet the same table, so that the random test can lean on it.
        EXPECT_EQ(AnyOverlapsDirectly(c.boxes, c.query), c.overlaps) << c.name;
        EXPECT_EQ(AnyContainsDirectly(c.boxes, c.query), c.contains) << c.name;
    }
}

TEST(BoxIndexTest, RandomBoxesAnswerAsComparingWithEveryBox) {
    // A fixed seed, so that a failure comes back on the next run of the same build.
    std::mt19937 random(23);
    const auto coordinate = [&random] {
        // Gives -20 to 279. The cast comes before the subtraction, as the generator's numbers are
        // unsigned and would wrap instead of going below 0.
        return static_cast<std::int32_t>(random() % 300) - 20;  // some past the page
    };
    const auto makeBox = [&] {
        const std::int32_t x0 = coordinate();
        const std::int32_t y0 = coordinate();
        // Mostly small, some large, a few without area or inverted.
        const auto w = static_cast<std::int32_t>(random() % (random() % 4 == 0 ? 200 : 24)) - 2;
        // Three times in four the size is -2 to 21, otherwise -2 to 197; -2 and -1 give an
        // inverted box, 0 one without area.
        const auto h = static_cast<std::int32_t>(random() % (random() % 4 == 0 ? 200 : 24)) - 2;
        return CBox(x0, x0 + w, y0, y0 + h);
    };
    for (int round = 0; round < 20; ++round) {
        // 0 to 299 boxes, so an empty index can come up too.
        std::vector<CBox> boxes(static_cast<std::size_t>(random() % 300));
        std::generate(boxes.begin(), boxes.end(), makeBox);
        const CBoxIndex index(boxes);
        for (int q = 0; q < 300; ++q) {
            // Queries come from the same source as the boxes, so they too may be inverted, without
            // area or past the page.
            const CBox query = makeBox();
            // Stops at the first difference; the round and the query in the message are enough to
            // find the case again.
            ASSERT_EQ(index.AnyOverlaps(query), AnyOverlapsDirectly(boxes, query))
                << "round " << round << " query " << query.Text();
            ASSERT_EQ(index.AnyContains(query), AnyContainsDirectly(boxes, query))
                << "round " << round << " query " << query.Text();
        }
    }
}

}  // namespace
}  // namespace ostrake
