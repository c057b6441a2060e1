/*
 * Keeps boxes both in order of insertion and in quadtree node lists, and folds each new box
 * together with those it overlaps. Add searches the tree, grows the box from newest to oldest,
 * then removes the absorbed elements and inserts the result. An element's age is its index in
 * m_slots, which is why slots are marked dead and not erased.
 */
#include "capture/PageMerge.h"

#include <algorithm>
#include <queue>
#include <utility>

#include "box/PageQuadtree.h"

namespace ostrake {

CPageMerge::CPageMerge()
    : m_nodeElements(quadtree::NodeCount()), m_nodeCounts(quadtree::NodeCount(), 0) {}

void CPageMerge::Insert(const CBox& box, const std::string& path) {
    const quadtree::CPixelRange pixels = quadtree::PixelsOf(box);
    const int level = quadtree::LevelOf(pixels);
    const auto age = static_cast<std::uint32_t>(m_slots.size());
    const std::size_t node = quadtree::NodeAt(level, pixels);
    // seen starts at 0 and Add raises m_search before it searches, so a new slot counts as not yet
    // met.
    m_slots.push_back({{box, path}, true, static_cast<std::uint32_t>(node), 0});
    m_nodeElements[node].push_back(age);
    for (int l = 0; l <= level; ++l) {
        ++m_nodeCounts[quadtree::NodeAt(l, pixels)];
    }
    ++m_alive;
}

void CPageMerge::Remove(std::uint32_t age) {
    CSlot& slot = m_slots[age];
    slot.alive = false;
    std::vector<std::uint32_t>& elements = m_nodeElements[slot.node];
    // The age must belong to a live slot, since a dead one is no longer in its node's list.
    elements.erase(std::find(elements.begin(), elements.end(), age));
    const quadtree::CPixelRange pixels = quadtree::PixelsOf(slot.element.box);
    // Lowers the same counts Insert raised, from the root to the slot's node. This holds only
    // while the slot's box is unchanged.
    for (int l = 0; l < quadtree::kLevels; ++l) {
        const std::size_t node = quadtree::NodeAt(l, pixels);
        --m_nodeCounts[node];
        if (node == slot.node) {
            break;
        }
    }
    --m_alive;
}

template <class TFound>
void CPageMerge::Search(const CBox& box, std::uint32_t below, TFound&& found) {
    quadtree::Walk(quadtree::PixelsOf(box), [&](std::size_t node) {
        if (m_nodeCounts[node] == 0) {
            return quadtree::Step::Skip;
        }
        for (const std::uint32_t age : m_nodeElements[node]) {
            CSlot& slot = m_slots[age];
            // The mark keeps a repeated search of one Add from reporting an element twice. The
            // limit only falls during an Add, so an element passed over as too new stays out.
            if (age < below && slot.seen != m_search && slot.element.box.Overlaps(box)) {
                slot.seen = m_search;
                found(age);
            }
        }
        return quadtree::Step::Descend;
    });
}

void CPageMerge::Preload(const CBox& box, const std::string& path) {
    Insert(box, path);
}

void CPageMerge::Add(const CBox& drawn) {
    CMergeStep step;
    Add(drawn, step);
}

void CPageMerge::Add(const CBox& drawn, CMergeStep& step) {
    step = CMergeStep();
    CBox box = drawn;
    if (!box.IsValid()) {
        return;
    }
    // The walk from newest to oldest visits only elements the growing box overlaps: those are
    // searched for under the box, again each time the box grows, and visited by age. An
    // element newer than the one being visited was passed already and is not looked at again,
    // even when the box has grown onto it since.
    ++m_search;
    std::priority_queue<std::uint32_t> pending;
    const auto push = [&pending](std::uint32_t age) { pending.push(age); };
    Search(box, static_cast<std::uint32_t>(m_slots.size()), push);
    bool covered = false;
    std::vector<std::uint32_t> marked;
    while (!pending.empty()) {
        const std::uint32_t age = pending.top();
        pending.pop();
        const CBox& element = m_slots[age].element.box;
        covered = true;
        // Tested with the box as grown so far, not as drawn. In x alone: 0 to 10 meets 5 to 20,
        // marks it and grows to 0 to 20, so an older element 0 to 15 is marked too, though it held
        // the drawn box.
        if (!box.IsInside(element)) {
            marked.push_back(age);
        }
        const CBox before = box;
        box.Union(element);
        if (box != before) {
            Search(box, age, push);
        }
    }
    if (marked.empty() && covered) {
        return;
    }
    // marked was filled by falling age, which gives step.replaced its order. Remove still reads
    // the slot's box, so it comes before the move.
    for (const std::uint32_t age : marked) {
        CMergeElement& element = m_slots[age].element;
        Remove(age);
        step.replaced.push_back(std::move(element));
    }
    Insert(box, "");
    step.added = true;
    step.box = box;
}

std::vector<CMergeElement> CPageMerge::Elements() const {
    std::vector<CMergeElement> elements;
    elements.reserve(m_alive);
    for (auto it = m_slots.rbegin(); it != m_slots.rend(); ++it) {
        if (it->alive) {
            elements.push_back(it->element);
        }
    }
    return elements;
}

bool CutToPage(const CBox& box, int width, int height, CBox& onPage) {
    if (!box.IsValid()) {
        return false;
    }
    // On a page 256 wide, x from -5 to 10 becomes 0 to 10, while 300 to 320 becomes 300 to 256,
    // which the test below rejects. onPage is overwritten in both cases.
    onPage = CBox(std::max(box.m_x0, 0), std::min(box.m_x1, width), std::max(box.m_y0, 0),
                  std::min(box.m_y1, height));
    return onPage.m_x0 < onPage.m_x1 && onPage.m_y0 < onPage.m_y1;
}

std::vector<CBox> MergeDrawnBoxes(const std::vector<CBox>& drawn, int width, int height) {
    CPageMerge merge;
    for (const CBox& box : drawn) {
        CBox onPage;
        if (CutToPage(box, width, height, onPage)) {
            merge.Add(onPage);
        }
    }
    std::vector<CBox> boxes;
    for (const CMergeElement& element : merge.Elements()) {
        boxes.push_back(element.box);
    }
    return boxes;
}

}  // namespace ostrake
