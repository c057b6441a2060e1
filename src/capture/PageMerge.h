// CPageMerge: the merge rule of a page's used rectangles, worked out in memory. It gives the
// rectangles a page partition ends with, without writing or deleting any file, so that a
// capture can write each final bitmap once and a coverage report can ask what a level uses.
#pragma once

#include <cstdint>
#include <map>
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
    std::size_t Size() const { return m_elements.size(); }

    // The files of preloaded elements that the merge replaced, in the order they went.
    const std::vector<std::string>& ReplacedFiles() const { return m_replaced; }

private:
    // The page is indexed in square cells; boxes reaching past it count in the border cells.
    static constexpr int kCellShift = 3;
    static constexpr int kCells = 256 >> kCellShift;

    struct CCellRange {
        int x0, x1, y0, y1;  // inclusive
    };
    static CCellRange CellsOf(const CBox& box);
    void Insert(const CBox& box, const std::string& path);
    void Remove(std::uint64_t age);

    // Elements by age: a larger age is a newer element.
    std::map<std::uint64_t, CMergeElement> m_elements;
    std::uint64_t m_nextAge = 0;
    // The ages of the elements that touch each cell.
    std::vector<std::vector<std::uint64_t>> m_cells;
    std::vector<std::string> m_replaced;
};

// The rectangles a page partition that starts empty keeps after merging drawn in order.
std::vector<CBox> MergeDrawnBoxes(const std::vector<CBox>& drawn);

}  // namespace ostrake
