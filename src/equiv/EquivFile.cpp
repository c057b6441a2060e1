#include "equiv/EquivFile.h"

#include <memory>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/LineReader.h"
#include "platform/ReplacementFile.h"
#include "platform/Text.h"

namespace ostrake {
namespace {

constexpr std::string_view kMagic = "ORVELT TEXTURE EQUIV";
constexpr std::string_view kBeginMarker = "BeginEquiv";
constexpr std::string_view kEndMarker = "EndEquiv";

std::uint32_t FindRoot(const std::vector<CEquivSet::CLink>& links, std::uint32_t node) {
    while (links[node].m_parent != node) {
        node = links[node].m_parent;
    }
    return node;
}

// Merges the entries of one file into a set. A merge splices the absorbed list onto the
// current one and joins the two trees of links (the smaller below the larger), so a chain of
// merges costs O(n log n) instead of relabelling every absorbed entry.
class CEquivMerger {
public:
    explicit CEquivMerger(CEquivSet& set) : m_set(set) {}

    void BeginGroup() { m_firstEntry = true; }

    void AddEntry(std::string entry) {
        const auto place = m_set.m_entryGroup.find(std::string_view(entry));
        const bool known = place != m_set.m_entryGroup.end();
        if (m_firstEntry) {
            m_firstEntry = false;
            if (known) {
                m_root = FindRoot(m_set.m_links, place->second);
                m_current = m_set.m_groups.find(m_set.m_links[m_root].m_group);
            } else {
                const std::int32_t number = m_set.m_nextGroup++;
                m_current = m_set.m_groups.emplace(number, std::list<std::string>()).first;
                m_root = NewLink(std::move(entry), number);
            }
            return;
        }
        if (!known) {
            const std::uint32_t link = NewLink(std::move(entry), 0);
            m_set.m_links[link].m_parent = m_root;
            m_set.m_links[m_root].m_size += 1;
            return;
        }
        const std::uint32_t other = FindRoot(m_set.m_links, place->second);
        if (other != m_root) {
            Absorb(other);
        }
    }

private:
    // Appends entry, not held yet, to the current group as a root link of its own carrying
    // group.
    std::uint32_t NewLink(std::string entry, std::int32_t group) {
        const auto link = static_cast<std::uint32_t>(m_set.m_links.size());
        std::list<std::string>& list = m_current->second;
        list.push_back(std::move(entry));
        m_set.m_entryGroup.emplace(std::string_view(list.back()), link);
        m_set.m_links.push_back({link, 1, group});
        return link;
    }

    // Moves the group whose tree has the root other to the end of the current group.
    void Absorb(std::uint32_t other) {
        std::vector<CEquivSet::CLink>& links = m_set.m_links;
        const std::int32_t current = m_current->first;
        const auto absorbed = m_set.m_groups.find(links[other].m_group);
        m_current->second.splice(m_current->second.end(), absorbed->second);
        m_set.m_groups.erase(absorbed);

        std::uint32_t parent = m_root;
        std::uint32_t child = other;
        if (links[child].m_size > links[parent].m_size) {
            std::swap(parent, child);
        }
        links[child].m_parent = parent;
        links[parent].m_size += links[child].m_size;
        links[parent].m_group = current;
        m_root = parent;
    }

    CEquivSet& m_set;
    bool m_firstEntry = false;
    std::map<std::int32_t, std::list<std::string>>::iterator m_current;
    std::uint32_t m_root = 0;  // root of the current group's tree
};

template <class List>
bool WriteGroups(const std::string& path, const std::vector<const List*>& groups) {
    if (path.empty() || GetFileSystem().IsFolder(path)) {
        return false;
    }
    // A file that fails part way must not destroy the one it replaces: Join may write over
    // one of its own inputs.
    CReplacementFile file(path, WriteMode::Text);
    if (!file.IsOpen()) {
        return false;
    }
    std::string text = std::string(kMagic) + "\n";
    for (const List* group : groups) {
        if (group->size() < 2) {
            continue;
        }
        text += "\nBeginEquiv\n";
        for (const std::string& entry : *group) {
            text += entry;
            text += '\n';
        }
        text += "EndEquiv\n";
        if (text.size() >= 64 * 1024) {
            file.Write(text);
            text.clear();
        }
    }
    file.Write(text);
    return file.Commit();
}

}  // namespace

std::int32_t CEquivSet::GroupOf(std::string_view entry) const {
    const auto known = m_entryGroup.find(entry);
    if (known == m_entryGroup.end()) {
        return -1;
    }
    return m_links[FindRoot(m_links, known->second)].m_group;
}

std::vector<const std::list<std::string>*> CEquivSet::GroupLists() const {
    std::vector<const std::list<std::string>*> lists;
    lists.reserve(m_groups.size());
    for (const auto& group : m_groups) {
        lists.push_back(&group.second);
    }
    return lists;
}

bool ReadEquivFile(const std::string& path, CEquivSet& set, CUserInteraction& ui) {
    std::unique_ptr<CReadFile> file = GetFileSystem().OpenRead(path);
    if (!file) {
        ui.ShowMessage("Cannot open file", MessageKind::Failure);
        return false;
    }
    const std::int64_t size = file->Size();
    auto reader = std::make_unique<CLineReader>(std::move(file));
    std::string line;
    if (!reader->ReadLine(line) || !StartsWith(line, kMagic)) {
        ui.ShowMessage("Not an equivalence file", MessageKind::Failure);
        return false;
    }
    // Room for every entry the file can hold (a line of one takes some fifty bytes) at once:
    // a table that grows as it goes visits all its entries again at every step.
    if (size > 0) {
        set.m_entryGroup.reserve(set.m_entryGroup.size() + static_cast<std::size_t>(size / 50));
    }
    CEquivMerger merger(set);
    bool inGroup = false;
    while (reader->ReadLine(line)) {
        if (!inGroup) {
            if (StartsWith(line, kBeginMarker)) {
                inGroup = true;
                merger.BeginGroup();
            }
        } else if (StartsWith(line, kEndMarker)) {
            inGroup = false;
        } else {
            merger.AddEntry(Trim(line));
        }
    }
    return true;
}

bool WriteEquivFile(const std::string& path,
                    const std::vector<const std::vector<std::string>*>& groups) {
    return WriteGroups(path, groups);
}

bool WriteEquivFile(const std::string& path,
                    const std::vector<const std::list<std::string>*>& groups) {
    return WriteGroups(path, groups);
}

bool WriteEquivFile(const std::string& path, const std::vector<std::vector<std::string>>& groups) {
    std::vector<const std::vector<std::string>*> lists;
    lists.reserve(groups.size());
    for (const std::vector<std::string>& group : groups) {
        lists.push_back(&group);
    }
    return WriteGroups(path, lists);
}

}  // namespace ostrake
