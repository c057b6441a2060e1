/*
 * Checks how CPageMerge joins the rectangles drawn on a page with those it already holds.
 * CNaiveMerge states the rule as a simple walk, and the first test feeds both the same random
 * boxes and compares each step and the final set. The other tests give worked examples, follow the
 * file paths of preloaded elements, and check that MergeDrawnBoxes cuts boxes to the page. Order
 * matters throughout: Elements() lists the newest first, while preloading goes from oldest to
 * newest.
 */
#include "capture/PageMerge.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace ostrake {
namespace {

// The merge rule as a plain walk over every element, newest to oldest: the reference that the
// indexed merge must match step by step.
class CNaiveMerge {
public:
    // Appended as it is, without a merge or a check for validity; the last one preloaded counts as
    // the newest.
    void Preload(const CBox& box, const std::string& path) { m_elements.push_back({box, path}); }

    // Walks from newest to oldest while the box grows, drops the elements it has swallowed and
    // appends the result. The returned step tells whether anything was added, the final box and
    // the replaced elements in the order they were met.
    CMergeStep Add(const CBox& drawn) {
        CMergeStep step;
        CBox box = drawn;
        // An invalid box leaves the set alone and returns the step as it was made.
        if (!box.IsValid()) {
            return step;
        }
        bool covered = false;
        // Elements are marked and removed after the walk, so that the indexes stay right during
        // it.
        std::vector<bool> marked(m_elements.size(), false);
        // The test comes before the decrement, so i runs from the last index down to 0, and an
        // empty set is skipped without the unsigned index wrapping.
        for (std::size_t i = m_elements.size(); i-- > 0;) {
            const CBox& element = m_elements[i].box;
            if (box.Overlaps(element)) {
                covered = true;
                // Must be asked before the box grows: after the union the box holds the element,
                // and only an equal one could still contain it. An element that already contains
                // the box stays in the set.
                if (!box.IsInside(element)) {
                    marked[i] = true;
                    step.replaced.push_back(m_elements[i]);
                }
                // Older elements are compared with the grown box, while newer ones already passed
                // are not looked at again. This is why the order of the set changes the result.
                box.Union(element);
            }
        }
        // Every element the box touched already contained it, so there is nothing new to keep. A
        // box that touched nothing goes on and is added.
        if (step.replaced.empty() && covered) {
            return step;
        }
        std::vector<CMergeElement> kept;
        for (std::size_t i = 0; i < m_elements.size(); ++i) {
            if (!marked[i]) {
                kept.push_back(m_elements[i]);
            }
        }
        // Goes to the end as the newest. Its path is empty, since no preloaded file stands for the
        // joined box.
        kept.push_back({box, ""});
        m_elements = kept;
        step.added = true;
        step.box = box;
        return step;
    }

    std::vector<CMergeElement> Elements() const { return {m_elements.rbegin(), m_elements.rend()}; }

private:
    std::vector<CMergeElement> m_elements;  // oldest first
};

// One text for boxes, paths and their order, so a failed comparison prints both lists in readable
// form.
std::string Describe(const std::vector<CMergeElement>& elements) {
    std::string text;
    for (const CMergeElement& element : elements) {
        text += element.box.Text() + "=" + element.path + " ";
    }
    return text;
}

// Random boxes of a given kind: tiny ones as a level's many small textures, larger ones that
// merge a lot, and a few reaching past the page or without area.
CBox RandomBox(std::mt19937& random, int kind) {
    // Both ends are included, so between(1, 3) can give 3.
    const auto between = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    switch (kind) {
        case 0: {
            const int x = between(0, 254);
            const int y = between(0, 254);
            return CBox(x, x + between(1, 3), y, y + between(1, 3));
        }
        case 1: {
            const int x = between(0, 250);
            const int y = between(0, 250);
            return CBox(x, x + between(2, 60), y, y + between(2, 60));
        }
        default: {
            // Starts left of or above the page are possible, and a size of -2 or -1 makes the box
            // invalid, so that the refusal in Add is exercised too.
            const int x = between(-40, 300);
            const int y = between(-40, 300);
            return CBox(x, x + between(-2, 120), y, y + between(-2, 120));
        }
    }
}

TEST(PageMergeTest, IndexedMergeMatchesTheWalkOverEveryElementStepByStep) {
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        // The kinds take turns, so the 300 rounds give each of them 100.
        const int kind = round % 3;
        CPageMerge merge;
        CNaiveMerge naive;
        const int preloads = std::uniform_int_distribution<int>(0, 12)(random);
        for (int i = 0; i < preloads; ++i) {
            const CBox box = RandomBox(random, kind);
            const std::string path = "page/" + std::to_string(i) + ".bmp";
            merge.Preload(box, path);
            naive.Preload(box, path);
        }
        // Tiny boxes seldom meet, so it takes many of them to build a large set; the bigger ones
        // merge early and need fewer.
        const int adds = kind == 0 ? 400 : 40;
        for (int i = 0; i < adds; ++i) {
            const CBox box = RandomBox(random, kind);
            CMergeStep step;
            merge.Add(box, step);
            const CMergeStep expected = naive.Add(box);
            const std::string what =
                "round " + std::to_string(round) + " add " + std::to_string(i) + " " + box.Text();
            // A hard stop, because once the two sets differ, the steps after it say nothing more.
            ASSERT_EQ(step.added, expected.added) << what;
            EXPECT_EQ(step.box, expected.box) << what;
            ASSERT_EQ(Describe(step.replaced), Describe(expected.replaced)) << what;
        }
        EXPECT_EQ(Describe(merge.Elements()), Describe(naive.Elements())) << "round " << round;
        EXPECT_EQ(merge.Size(), naive.Elements().size()) << "round " << round;
    }
}

// In the first case the drawn x 2 to 6 misses 8 to 16, then swallows 0 to 10 and grows to it; it
// now reaches over 8 to 16, but that one was passed already. In the second case 0 to 10 comes
// first, so the grown box meets 8 to 16 and becomes 0 to 16. In the third the box grows to 0 to
// 10, then to the older 0 to 16 that contains it, and both stay.
TEST(PageMergeTest, SpecifiedMergeExamplesEndWithTheirSets) {
    // Sets are listed newest first.
    static const struct {
        const char* name;
        std::vector<CBox> set;
        CBox drawn;
        std::vector<CBox> expected;
    } cases[] = {
        {"passed before the box grew",
         {CBox(8, 16, 0, 8), CBox(0, 10, 0, 4)},
         CBox(2, 6, 2, 8),
         {CBox(0, 10, 0, 8), CBox(8, 16, 0, 8)}},
        {"same two in the other order",
         {CBox(0, 10, 0, 4), CBox(8, 16, 0, 8)},
         CBox(2, 6, 2, 8),
         {CBox(0, 16, 0, 8)}},
        {"grown box inside an older element",
         {CBox(0, 6, 0, 8), CBox(0, 16, 0, 8)},
         CBox(4, 10, 0, 8),
         {CBox(0, 16, 0, 8), CBox(0, 16, 0, 8)}},
    };
    for (const auto& c : cases) {
        CPageMerge merge;
        // The table lists the newest first, but Preload takes the oldest first, hence the walk
        // backwards.
        for (auto it = c.set.rbegin(); it != c.set.rend(); ++it) {
            merge.Preload(*it, "page/" + it->Text() + ".bmp");
        }
        merge.Add(c.drawn);
        std::vector<CBox> boxes;
        for (const CMergeElement& element : merge.Elements()) {
            boxes.push_back(element.box);
        }
        EXPECT_EQ(boxes, c.expected) << c.name;
    }
}

// The first box, x 4 to 16, joins the preloaded 0 to 8 into 0 to 16, which is new and so has no
// path. The second lies inside 32 to 40 and changes nothing, so that element keeps its file.
TEST(PageMergeTest, MergedPreloadedFileLosesItsPathAndAnUntouchedOneKeepsIt) {
    CPageMerge merge;
    merge.Preload(CBox(0, 8, 0, 8), "page/(0--8)(0--8).bmp");
    merge.Preload(CBox(32, 40, 0, 8), "page/(32--40)(0--8).bmp");
    merge.Add(CBox(4, 16, 0, 8));
    merge.Add(CBox(33, 35, 1, 3));
    // An ASSERT, as the lines below index both elements.
    ASSERT_EQ(merge.Elements().size(), 2u);
    EXPECT_EQ(merge.Elements()[0].box, CBox(0, 16, 0, 8));
    EXPECT_EQ(merge.Elements()[0].path, "");
    EXPECT_EQ(merge.Elements()[1].box, CBox(32, 40, 0, 8));
    EXPECT_EQ(merge.Elements()[1].path, "page/(32--40)(0--8).bmp");
}

// The third box, x 4 to 12, joins the first into 0 to 12. The result counts as the newest and so
// comes before 16 to 24, although its first part was drawn earlier.
TEST(PageMergeTest, MergeDrawnBoxesKeepsNewestFirst) {
    EXPECT_EQ(MergeDrawnBoxes({CBox(0, 8, 0, 8), CBox(16, 24, 0, 8), CBox(4, 12, 0, 8)}, 256, 256),
              (std::vector<CBox>{CBox(0, 12, 0, 8), CBox(16, 24, 0, 8)}));
}

// On a page of 256 by 256, x 240 to 291 is kept as 240 to 256. A box starting at 256 has no pixel
// on the page, as the end is exclusive, and leaves nothing; so does an invalid one.
TEST(PageMergeTest, DrawnBoxesAreCutToThePageBeforeTheyMerge) {
    static const struct {
        const char* name;
        CBox drawn;
        std::vector<CBox> kept;
    } cases[] = {
        {"inside", CBox(10, 20, 30, 40), {CBox(10, 20, 30, 40)}},
        {"on every edge", CBox(0, 256, 0, 256), {CBox(0, 256, 0, 256)}},
        {"past the right edge", CBox(240, 291, 0, 17), {CBox(240, 256, 0, 17)}},
        {"past the bottom edge", CBox(3, 9, 250, 300), {CBox(3, 9, 250, 256)}},
        {"past the left and top edges", CBox(-5, 4, -2, 6), {CBox(0, 4, 0, 6)}},
        {"past every edge", CBox(-1, 257, -1, 257), {CBox(0, 256, 0, 256)}},
        {"beside the page", CBox(256, 270, 0, 8), {}},
        {"not valid", CBox(9, 3, 0, 8), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MergeDrawnBoxes({c.drawn}, 256, 256), c.kept) << c.name;
    }
}

}  // namespace
}  // namespace ostrake
