#include "equiv/EquivFile.h"

#include <memory>
#include <utility>

#include "pack/PackFormat.h"
#include "platform/FileSystem.h"
#include "platform/LineReader.h"
#include "platform/ReplacementFile.h"
#include "platform/Text.h"

namespace ostrake {
namespace {

std::uint32_t HashOf(std::string_view text) {
    // FNV-1a: entries are short, and this needs no more than their bytes.
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
}

// Writes the file text of the groups that forEachGroup hands, one entry list at a time, to
// the function it is given.
template <class ForEachGroup>
CFileResult WriteGroups(const std::string& path, ForEachGroup forEachGroup) {
    if (path.empty()) {
        return {FileFailure::Missing, "No file name"};
    }
    if (GetFileSystem().IsFolder(path)) {
        return {FileFailure::WrongType, kFolderReason};
    }
    // A file that fails part way must not destroy the one it replaces: Join may write over
    // one of its own inputs.
    CReplacementFile file(path, WriteMode::Text);
    if (!file.IsOpen()) {
        return file.Opened();
    }
    std::string text = std::string(kEquivHeader) + "\n";
    forEachGroup([&](const auto& group) {
        if (group.size() < 2) {
            return;
        }
        // Written a block at a time, within a group too: one group may hold most entries.
        const auto flush = [&]() {
            if (text.size() >= 64 * 1024) {
                file.Write(text);
                text.clear();
            }
        };
        text += '\n';
        text += kBeginEquiv;
        text += '\n';
        for (const auto& entry : group) {
            text += entry;
            text += '\n';
            flush();
        }
        text += kEndEquiv;
        text += '\n';
        flush();
    });
    file.Write(text);
    return file.Commit();
}

}  // namespace

std::uint32_t CEquivSet::Find(std::string_view entry, std::uint32_t hash) const {
    if (m_slots.empty()) {
        return kNone;
    }
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const CSlot& slot = m_slots[at];
        if (slot.entry == kNone) {
            return kNone;
        }
        if (slot.hash == hash && Text(slot.entry) == entry) {
            return slot.entry;
        }
    }
}

void CEquivSet::Rehash(std::size_t slots) {
    std::vector<CSlot> old(slots, CSlot{kNone, 0});
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (const CSlot& slot : old) {
        if (slot.entry != kNone) {
            std::size_t at = slot.hash & mask;
            while (m_slots[at].entry != kNone) {
                at = (at + 1) & mask;
            }
            m_slots[at] = slot;
        }
    }
}

void CEquivSet::Reserve(std::size_t count) {
    const std::size_t total = m_where.size() + count;
    m_where.reserve(total);
    m_next.reserve(total);
    m_parent.reserve(total);
    m_rootGroup.reserve(total);
    std::size_t slots = m_slots.empty() ? 16 : m_slots.size();
    while (slots < 2 * total) {
        slots *= 2;
    }
    if (slots != m_slots.size()) {
        Rehash(slots);
    }
}

std::uint32_t CEquivSet::NewEntry(std::string_view entry, std::uint32_t hash, std::int32_t group) {
    // Free slots stay above half the table, so that a search ends soon.
    if (2 * (m_where.size() + 1) > m_slots.size()) {
        Rehash(m_slots.empty() ? 16 : 2 * m_slots.size());
    }
    if (m_blocks.empty() || m_blocks.back().size() + entry.size() > kBlockSize) {
        // The first block grows as needed (a small file needs no megabyte); the rest are
        // made whole at once.
        m_blocks.emplace_back();
        if (m_blocks.size() > 1) {
            m_blocks.back().reserve(kBlockSize);
        }
    }
    std::string& block = m_blocks.back();
    const std::uint64_t offset = (m_blocks.size() - 1) * std::uint64_t{kBlockSize} + block.size();
    block.append(entry);

    const auto id = static_cast<std::uint32_t>(m_where.size());
    m_where.push_back(offset << kLengthBits | entry.size());
    m_next.push_back(kNone);
    m_parent.push_back(id);
    m_rootGroup.push_back(group);
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = hash & mask;
    while (m_slots[at].entry != kNone) {
        at = (at + 1) & mask;
    }
    m_slots[at] = CSlot{id, hash};
    return id;
}

std::uint32_t CEquivSet::FindRoot(std::uint32_t entry) {
    // Path halving keeps the trees shallow for later searches.
    while (m_parent[entry] != entry) {
        m_parent[entry] = m_parent[m_parent[entry]];
        entry = m_parent[entry];
    }
    return entry;
}

void CEquivSet::AddEntry(std::string_view entry) {
    const std::uint32_t hash = HashOf(entry);
    const std::uint32_t known = Find(entry, hash);
    if (m_firstEntry || m_current < 0) {
        m_firstEntry = false;
        if (known != kNone) {
            m_current = m_rootGroup[FindRoot(known)];
        } else {
            m_current = static_cast<std::int32_t>(m_groups.size());
            const std::uint32_t id = NewEntry(entry, hash, m_current);
            m_groups.push_back(CGroup{id, id, id, 1});
        }
        return;
    }
    CGroup& current = m_groups[static_cast<std::size_t>(m_current)];
    if (known == kNone) {
        const std::uint32_t id = NewEntry(entry, hash, m_current);
        m_parent[id] = current.root;
        m_next[current.tail] = id;
        current.tail = id;
        current.size += 1;
        return;
    }
    const std::int32_t other = m_rootGroup[FindRoot(known)];
    if (other != m_current) {
        Absorb(other);
    }
}

// Moves the group numbered group to the end of the current group, and joins the two trees
// (the smaller below the larger), so that a chain of merges costs O(n log n) instead of
// relabelling every absorbed entry.
void CEquivSet::Absorb(std::int32_t group) {
    CGroup& current = m_groups[static_cast<std::size_t>(m_current)];
    CGroup& absorbed = m_groups[static_cast<std::size_t>(group)];
    m_next[current.tail] = absorbed.head;
    current.tail = absorbed.tail;
    std::uint32_t parent = current.root;
    std::uint32_t child = absorbed.root;
    if (absorbed.size > current.size) {
        std::swap(parent, child);
    }
    m_parent[child] = parent;
    m_rootGroup[parent] = m_current;
    current.root = parent;
    current.size += absorbed.size;
    absorbed = CGroup{kNone, kNone, kNone, 0};
}

std::int32_t CEquivSet::GroupOf(std::string_view entry) const {
    std::uint32_t node = Find(entry, HashOf(entry));
    if (node == kNone) {
        return -1;
    }
    while (m_parent[node] != node) {
        node = m_parent[node];
    }
    return m_rootGroup[node];
}

bool ReadEquivFile(const std::string& path, CEquivSet& set, CUserInteraction& ui) {
    std::unique_ptr<CReadFile> file = GetFileSystem().OpenRead(path).file;
    if (!file) {
        ui.ShowMessage("Cannot open file", MessageKind::Failure);
        return false;
    }
    return ReadEquivFile(std::move(file), set, ui);
}

bool ReadEquivFile(std::unique_ptr<CReadFile> file, CEquivSet& set, CUserInteraction& ui) {
    const std::int64_t size = file->Size();
    auto reader = std::make_unique<CLineReader>(std::move(file));
    std::string line;
    if (!reader->ReadLine(line) || !StartsWith(line, kEquivHeader)) {
        ui.ShowMessage("Not an equivalence file", MessageKind::Failure);
        return false;
    }
    // Room for the entries the file is likely to hold (a line of one takes some fifty bytes)
    // at once: a table that grows as it goes visits all its entries again at every step.
    if (size > 0) {
        set.Reserve(static_cast<std::size_t>(size / 50));
    }
    CEquivBlocks blocks;
    while (reader->ReadLine(line)) {
        switch (blocks.Read(line)) {
            case CEquivBlocks::Line::Begin:
                set.BeginGroup();
                break;
            case CEquivBlocks::Line::Entry:
                set.AddEntry(TrimView(line));
                break;
            case CEquivBlocks::Line::Outside:
            case CEquivBlocks::Line::End:
                break;
        }
    }
    return true;
}

std::string ChooseEquivOutput(CUserInteraction& ui, const std::string& defaultName) {
    std::string output = ui.ChooseOutputFile(defaultName);
    if (output.empty()) {
        ui.ShowMessage("File generation failed: no output file chosen", MessageKind::Failure);
    }
    return output;
}

CFileResult WriteEquivFile(const std::string& path,
                           const std::vector<const std::vector<std::string>*>& groups) {
    return WriteGroups(path, [&](auto write) {
        for (const std::vector<std::string>* group : groups) {
            write(*group);
        }
    });
}

CFileResult WriteEquivFile(const std::string& path, CEquivSet::CGroupLists groups) {
    return WriteGroups(path, [&](auto write) {
        groups.set->ForEachGroup(
            [&](std::int32_t, const std::vector<std::string_view>& entries) { write(entries); });
    });
}

}  // namespace ostrake
