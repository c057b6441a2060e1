#include "capture/PageMerge.h"

#include <utility>

namespace ostrake {

void CPageMerge::Preload(const CBox& box, const std::string& path) {
    m_elements.push_back({box, path});
}

void CPageMerge::Add(const CBox& drawn) {
    CBox box = drawn;
    if (!box.IsValid()) {
        return;
    }
    bool covered = false;
    std::vector<bool> marked(m_elements.size(), false);
    bool merged = false;
    for (std::size_t i = m_elements.size(); i-- > 0;) {
        const CBox& element = m_elements[i].box;
        if (box.Overlaps(element)) {
            covered = true;
            if (!box.IsInside(element)) {
                merged = true;
                marked[i] = true;
            }
            box.Union(element);
        }
    }
    if (merged) {
        std::vector<CMergeElement> kept;
        kept.reserve(m_elements.size());
        for (std::size_t i = 0; i < m_elements.size(); ++i) {
            if (!marked[i]) {
                kept.push_back(std::move(m_elements[i]));
            } else if (!m_elements[i].path.empty()) {
                m_replaced.push_back(m_elements[i].path);
            }
        }
        m_elements = std::move(kept);
        m_elements.push_back({box, ""});
    } else if (!covered) {
        m_elements.push_back({box, ""});
    }
}

std::vector<CMergeElement> CPageMerge::Elements() const {
    return {m_elements.rbegin(), m_elements.rend()};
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
