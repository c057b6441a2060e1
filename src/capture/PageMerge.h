// CPageMerge: the merge rule of a page's used rectangles, worked out in memory. It gives the
// rectangles a page partition ends with, without writing or deleting any file, so that a
// capture can write each final bitmap once and a coverage report can ask what a level uses.
#pragma once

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

class CPageMerge {
public:
    // Adds a rectangle the page already has (a file of the folder), as the newest element.
    void Preload(const CBox& box, const std::string& path);

    // Merges box: walking from the newest element to the oldest with a box that grows by every
    // element it overlaps, the elements the box did not lie inside when met are replaced by one
    // element of the grown box; a box that overlaps nothing is added; a box that lay inside
    // everything it met changes nothing. Boxes without area are dropped.
    void Add(const CBox& box);

    // The elements from newest to oldest.
    std::vector<CMergeElement> Elements() const;

    // The files of preloaded elements that the merge replaced, in the order they went.
    const std::vector<std::string>& ReplacedFiles() const { return m_replaced; }

private:
    std::vector<CMergeElement> m_elements;  // oldest first
    std::vector<std::string> m_replaced;
};

// The rectangles a page partition that starts empty keeps after merging drawn in order.
std::vector<CBox> MergeDrawnBoxes(const std::vector<CBox>& drawn);

}  // namespace ostrake
