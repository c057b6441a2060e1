#include "capture/PageMerge.h"

#include <algorithm>
#include <queue>
#include <utility>

namespace ostrake {
namespace {

constexpr int kPageSize = 256;

int PagePixel(std::int64_t coordinate) {
    return static_cast<int>(std::clamp<std::int64_t>(coordinate, 0, kPageSize - 1));
}

// Nodes of all levels before level, in one array: 1 + 4 + 16 + ...
std::size_t LevelStart(int level) {
    std::size_t start = 0;
    for (int l = 0; l < level; ++l) {
        start += std::size_t{1} << (2 * l);
    }
    return start;
}

}  // namespace

CPageMerge::CPageMerge()
    : m_nodeElements(LevelStart(kLevels)), m_nodeCounts(LevelStart(kLevels), 0) {}

CPageMerge::CPixelRange CPageMerge::PixelsOf(const CBox& box) {
    // Clamping keeps order, so two overlapping boxes always share a pixel here.
    const int x0 = PagePixel(box.m_x0);
    const int y0 = PagePixel(box.m_y0);
    return {x0, std::max(x0, PagePixel(std::int64_t{box.m_x1} - 1)), y0,
            std::max(y0, PagePixel(std::int64_t{box.m_y1} - 1))};
}

std::size_t CPageMerge::NodeIndex(int level, int x, int y) {
    return LevelStart(level) + static_cast<std::size_t>(y) * (std::size_t{1} << level) +
           static_cast<std::size_t>(x);
}

void CPageMerge::Insert(const CBox& box, const std::string& path) {
    const CPixelRange pixels = PixelsOf(box);
    int level = 0;
    while (level + 1 < kLevels) {
        const int shift = 8 - (level + 1);  // log2 of the square size one level down
        if ((pixels.x0 >> shift) != (pixels.x1 >> shift) ||
            (pixels.y0 >> shift) != (pixels.y1 >> shift)) {
            break;
        }
        ++level;
    }
    const int shift = 8 - level;
    const auto age = static_cast<std::uint32_t>(m_slots.size());
    const std::size_t node = NodeIndex(level, pixels.x0 >> shift, pixels.y0 >> shift);
    m_slots.push_back({{box, path}, true, static_cast<std::uint32_t>(node), 0});
    m_nodeElements[node].push_back(age);
    for (int l = 0; l <= level; ++l) {
        ++m_nodeCounts[NodeIndex(l, pixels.x0 >> (8 - l), pixels.y0 >> (8 - l))];
    }
    ++m_alive;
}

void CPageMerge::Remove(std::uint32_t age) {
    CSlot& slot = m_slots[age];
    slot.alive = false;
    std::vector<std::uint32_t>& elements = m_nodeElements[slot.node];
    elements.erase(std::find(elements.begin(), elements.end(), age));
    const CPixelRange pixels = PixelsOf(slot.element.box);
    for (int l = 0; l < kLevels; ++l) {
        const std::size_t node = NodeIndex(l, pixels.x0 >> (8 - l), pixels.y0 >> (8 - l));
        --m_nodeCounts[node];
        if (node == slot.node) {
            break;
        }
    }
    --m_alive;
}

template <class TFound>
void CPageMerge::Search(const CBox& box, std::uint32_t below, TFound&& found) {
    const CPixelRange pixels = PixelsOf(box);
    struct CNode {
        int level, x, y;
    };
    CNode stack[4 * kLevels];
    int top = 0;
    stack[top++] = {0, 0, 0};
    while (top > 0) {
        const CNode node = stack[--top];
        const std::size_t index = NodeIndex(node.level, node.x, node.y);
        if (m_nodeCounts[index] == 0) {
            continue;
        }
        for (const std::uint32_t age : m_nodeElements[index]) {
            CSlot& slot = m_slots[age];
            if (age < below && slot.seen != m_search && slot.element.box.Overlaps(box)) {
                slot.seen = m_search;
                found(age);
            }
        }
        if (node.level + 1 == kLevels) {
            continue;
        }
        const int shift = 8 - (node.level + 1);
        for (int y = 2 * node.y; y <= 2 * node.y + 1; ++y) {
            for (int x = 2 * node.x; x <= 2 * node.x + 1; ++x) {
                if ((pixels.x0 >> shift) <= x && x <= (pixels.x1 >> shift) &&
                    (pixels.y0 >> shift) <= y && y <= (pixels.y1 >> shift)) {
                    stack[top++] = {node.level + 1, x, y};
                }
            }
        }
    }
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
