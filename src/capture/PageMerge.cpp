#include "capture/PageMerge.h"

#include <algorithm>
#include <queue>
#include <set>
#include <utility>

namespace ostrake {
namespace {

int CellOf(std::int64_t coordinate, int shift, int cells) {
    const std::int64_t clamped = std::clamp<std::int64_t>(coordinate, 0, (cells << shift) - 1);
    return static_cast<int>(clamped >> shift);
}

}  // namespace

CPageMerge::CPageMerge() : m_cells(static_cast<std::size_t>(kCells) * kCells) {}

CPageMerge::CCellRange CPageMerge::CellsOf(const CBox& box) {
    // Clamping keeps order, so two overlapping boxes always share a cell.
    const std::int64_t lastX = std::max<std::int64_t>(box.m_x0, std::int64_t{box.m_x1} - 1);
    const std::int64_t lastY = std::max<std::int64_t>(box.m_y0, std::int64_t{box.m_y1} - 1);
    return {CellOf(box.m_x0, kCellShift, kCells), CellOf(lastX, kCellShift, kCells),
            CellOf(box.m_y0, kCellShift, kCells), CellOf(lastY, kCellShift, kCells)};
}

void CPageMerge::Insert(const CBox& box, const std::string& path) {
    const std::uint64_t age = m_nextAge++;
    m_elements.emplace(age, CMergeElement{box, path});
    const CCellRange cells = CellsOf(box);
    for (int y = cells.y0; y <= cells.y1; ++y) {
        for (int x = cells.x0; x <= cells.x1; ++x) {
            m_cells[static_cast<std::size_t>(y * kCells + x)].push_back(age);
        }
    }
}

void CPageMerge::Remove(std::uint64_t age) {
    const auto found = m_elements.find(age);
    const CCellRange cells = CellsOf(found->second.box);
    for (int y = cells.y0; y <= cells.y1; ++y) {
        for (int x = cells.x0; x <= cells.x1; ++x) {
            std::vector<std::uint64_t>& cell = m_cells[static_cast<std::size_t>(y * kCells + x)];
            cell.erase(std::find(cell.begin(), cell.end(), age));
        }
    }
    m_elements.erase(found);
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
    // taken from the cells under the box, again each time the box grows, and visited by age.
    // An element newer than the one being visited was passed already and is not looked at
    // again, even when the box has grown onto it since.
    std::priority_queue<std::uint64_t> pending;
    std::set<std::uint64_t> seen;
    std::uint64_t below = m_nextAge;  // only elements older than this are still ahead
    const auto gather = [&]() {
        const CCellRange cells = CellsOf(box);
        for (int y = cells.y0; y <= cells.y1; ++y) {
            for (int x = cells.x0; x <= cells.x1; ++x) {
                for (const std::uint64_t age : m_cells[static_cast<std::size_t>(y * kCells + x)]) {
                    if (age < below && m_elements.at(age).box.Overlaps(box) &&
                        seen.insert(age).second) {
                        pending.push(age);
                    }
                }
            }
        }
    };
    gather();
    bool covered = false;
    std::vector<std::uint64_t> marked;
    while (!pending.empty()) {
        const std::uint64_t age = pending.top();
        pending.pop();
        below = age;
        const CBox& element = m_elements.at(age).box;
        covered = true;
        if (!box.IsInside(element)) {
            marked.push_back(age);
        }
        const CBox before = box;
        box.Union(element);
        if (box != before) {
            gather();
        }
    }
    if (!marked.empty()) {
        for (const std::uint64_t age : marked) {
            CMergeElement& element = m_elements.at(age);
            if (!element.path.empty()) {
                m_replaced.push_back(element.path);
            }
            step.replaced.push_back(std::move(element));
            Remove(age);
        }
    } else if (covered) {
        return;
    }
    Insert(box, "");
    step.added = true;
    step.box = box;
}

std::vector<CMergeElement> CPageMerge::Elements() const {
    std::vector<CMergeElement> elements;
    elements.reserve(m_elements.size());
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
        elements.push_back(it->second);
    }
    return elements;
}

std::vector<CBox> MergeDrawnBoxes(const std::vector<CBox>& drawn) {
    CPageMerge merge;
    for (const CBox& box : drawn) {
        merge.Add(box);
    }
    std::vector<CBox> boxes;
    for (const CMergeElement& element : merge.Elements()) {
        boxes.push_back(element.box);
    }
    return boxes;
}

}  // namespace ostrake
