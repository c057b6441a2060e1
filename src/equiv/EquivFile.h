// Equivalence files ("ORVELT TEXTURE EQUIV"): the reader that unites groups sharing an entry,
// the set it fills, and the writer of the exact file text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "interaction/UserInteraction.h"
#include "platform/FileSystem.h"

namespace ostrake {

// The groups read from one or more equivalence files, united through shared entries. Each
// entry is held once; group numbers are given in creation order and never reused. Dense: the
// entry texts lie in large shared blocks, an entry is otherwise 20 bytes and two to four
// 8-byte slots of an open hash table, and a group is a chain of entry numbers, so that a file
// of a million entries takes little more memory than its text.
class CEquivSet {
public:
    CEquivSet() = default;
    CEquivSet(const CEquivSet&) = delete;
    CEquivSet& operator=(const CEquivSet&) = delete;

    // The number of the group that holds entry, or -1 when the entry is not held.
    std::int32_t GroupOf(std::string_view entry) const;
    // The number that the next new group receives.
    std::int32_t NextGroup() const { return static_cast<std::int32_t>(m_groups.size()); }
    // The entries held, in all groups.
    std::size_t EntryCount() const { return m_where.size(); }
    bool IsEmpty() const { return m_where.empty(); }

    // Calls visit(number, entries) for every group that exists, in ascending number, with the
    // group's entries in order as views valid while the set is not changed.
    template <class Visit>
    void ForEachGroup(Visit visit) const {
        std::vector<std::string_view> entries;
        for (std::size_t number = 0; number < m_groups.size(); ++number) {
            if (m_groups[number].head == kNone) {
                continue;
            }
            entries.clear();
            for (std::uint32_t e = m_groups[number].head; e != kNone; e = m_next[e]) {
                entries.push_back(Text(e));
            }
            visit(static_cast<std::int32_t>(number), entries);
        }
    }

    // The groups in ascending number, as WriteEquivFile takes them: a view of this set.
    struct CGroupLists {
        const CEquivSet* set;
    };
    CGroupLists GroupLists() const { return {this}; }

    // Starts a group of the file being read: its first entry decides the current group.
    void BeginGroup() { m_firstEntry = true; }
    // Adds one entry of the group being read by the merge rule: a first entry that is held
    // makes its group current, otherwise a new group; a later entry not held is appended to
    // the current group; one held in another group moves that whole group, in order, to the
    // end of the current one. An entry is at most 256 bytes, as a line piece is.
    void AddEntry(std::string_view entry);
    // Room for about count more entries without growing step by step.
    void Reserve(std::size_t count);

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::size_t kBlockSize = 1 << 20;
    static constexpr int kLengthBits = 9;  // an entry is at most 256 bytes

    struct CGroup {
        std::uint32_t head;  // kNone once the group was absorbed
        std::uint32_t tail;
        std::uint32_t root;  // the root of its entries' tree
        std::uint32_t size;
    };
    struct CSlot {
        std::uint32_t entry;  // kNone: free
        std::uint32_t hash;
    };

    std::string_view Text(std::uint32_t entry) const {
        const std::uint64_t where = m_where[entry];
        const std::uint64_t offset = where >> kLengthBits;
        return std::string_view(m_blocks[offset / kBlockSize].data() + offset % kBlockSize,
                                where & ((1u << kLengthBits) - 1));
    }
    std::uint32_t Find(std::string_view entry, std::uint32_t hash) const;
    std::uint32_t NewEntry(std::string_view entry, std::uint32_t hash, std::int32_t group);
    std::uint32_t FindRoot(std::uint32_t entry);
    void Absorb(std::int32_t group);
    void Rehash(std::size_t slots);

    // Per entry: where its text lies (offset << kLengthBits | length), the next entry of its
    // group, its parent in its group's tree (itself at the root) and, at a root, its group.
    std::vector<std::uint64_t> m_where;
    std::vector<std::uint32_t> m_next;
    std::vector<std::uint32_t> m_parent;
    std::vector<std::int32_t> m_rootGroup;
    std::vector<std::string> m_blocks;
    std::vector<CSlot> m_slots;
    std::vector<CGroup> m_groups;  // by number
    bool m_firstEntry = false;
    std::int32_t m_current = -1;  // the group that receives entries
};

// Reads the equivalence file at path and merges its groups into set, which may already hold
// the groups of earlier files. True when the file was read to its end (a read error counts as
// the end). False after showing "Cannot open file" or "Not an equivalence file" as a failure;
// set is then unchanged.
bool ReadEquivFile(const std::string& path, CEquivSet& set, CUserInteraction& ui);
// The same for a file opened by the caller (never null): false only after "Not an equivalence
// file".
bool ReadEquivFile(std::unique_ptr<CReadFile> file, CEquivSet& set, CUserInteraction& ui);

// Asks ui for the equivalence file to write, proposing defaultName. "" after showing "File
// generation failed: no output file chosen" when the person chose none.
std::string ChooseEquivOutput(CUserInteraction& ui, const std::string& defaultName);

// Writes the equivalence file text to path (CR LF line ends): the first line, then every group
// with at least two entries, in the order given, entries written as they are. The lists are
// borrowed, not copied. The text goes through a CReplacementFile, which replaces path once it
// is written completely: success then. A failure with its reason, leaving a file at path as it
// was, when path is empty or a folder, or the file cannot be created, written completely or
// moved.
CFileResult WriteEquivFile(const std::string& path,
                           const std::vector<const std::vector<std::string>*>& groups);
CFileResult WriteEquivFile(const std::string& path, CEquivSet::CGroupLists groups);

}  // namespace ostrake
