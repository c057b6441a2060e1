// CPageMerge: the merge rule of a page's used rectangles, worked out in memory. It gives the
// rectangles a page partition ends with, without writing or deleting any file, so that a
// capture can write each final bitmap once and a coverage report can ask what a level uses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "box/Box.h"

namespace ostrake {

// One rectangle of the merged set: its box and the file that already holds it ("" for a
// rectangle the merge made, which has no file yet).
struct CMergeElement {
    CBox box;
    std::string path;
};

// What one Add did: nothing, added a box, or replaced elements by one grown box.
struct CMergeStep {
    bool added = false;                   // box is now the newest element
    CBox box;                             // the box added (grown by every element it met)
    std::vector<CMergeElement> replaced;  // the elements it replaced, newest first
};

class CPageMerge {
public:
    CPageMerge();

    // Adds a rectangle the page already has (a file of the folder), as the newest element.
    void Preload(const CBox& box, const std::string& path);

    // Merges box: walking from the newest element to the oldest with a box that grows by every
    // element it overlaps, the elements the box did not lie inside when met are replaced by one
    // element of the grown box; a box that overlaps nothing is added; a box that lay inside
    // everything it met changes nothing. Boxes without area are dropped. The work depends on
    // the elements near the box, not on how many the page holds.
    void Add(const CBox& box);
    // The same, telling in step what changed.
    void Add(const CBox& box, CMergeStep& step);

    // The elements from newest to oldest.
    std::vector<CMergeElement> Elements() const;
    std::size_t Size() const { return m_alive; }

private:
    // The page's quadtree (box/PageQuadtree.h): each element in its node, and each node knows
    // how many elements lie in or below it, so a search skips empty parts of the page.
    struct CSlot {
        CMergeElement element;
        bool alive = true;
        std::uint32_t node = 0;
        std::uint64_t seen = 0;  // the last search that met this element
    };
    void Insert(const CBox& box, const std::string& path);
    void Remove(std::uint32_t age);
    // Calls found(age) for every live element older than below that overlaps box and that this
    // search has not met yet.
    template <class TFound>
    void Search(const CBox& box, std::uint32_t below, TFound&& found);

    // Elements by age: a larger age is a newer element; removed ones stay as dead slots.
    std::vector<CSlot> m_slots;
    std::size_t m_alive = 0;
    std::vector<std::vector<std::uint32_t>> m_nodeElements;
    std::vector<std::uint32_t> m_nodeCounts;  // elements in the node and below it
    std::uint64_t m_search = 0;
};

// The rectangle of a width x height page that a texture drawn over box uses: box cut to the
// page, so that a bitmap is never larger than the page and its name is one the next capture
// loads again. False when box is not valid or nothing of it lies on the page.
bool CutToPage(const CBox& box, int width, int height, CBox& onPage);

// The rectangles a width x height page partition that starts empty keeps after the boxes drawn
// on it, in order: each cut to the page, then merged. Newest first.
std::vector<CBox> MergeDrawnBoxes(const std::vector<CBox>& drawn, int width, int height);

}  // namespace ostrake
