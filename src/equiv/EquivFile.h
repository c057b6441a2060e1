// Equivalence files ("ORVELT TEXTURE EQUIV"): the reader that unites groups sharing an entry,
// the set it fills, and the writer of the exact file text.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/UserInteraction.h"

namespace ostrake {

// The groups read from one or more equivalence files, united through shared entries. Each
// entry is held once; group numbers are given in creation order and never reused.
struct CEquivSet {
    // The groups that exist, by number; every list holds at least one entry.
    std::map<std::int32_t, std::list<std::string>> m_groups;
    // For every entry held (a view of its text in m_groups), its node in m_links. The root of
    // that node's tree carries the entry's group number, so that a merge relabels every entry
    // of the absorbed group at once. Hashed: a file of a million entries is read in linear
    // time, where an ordered map's string comparisons miss the cache at every level.
    std::unordered_map<std::string_view, std::uint32_t> m_entryGroup;
    // Number that the next new group receives.
    std::int32_t m_nextGroup = 0;

    struct CLink {
        std::uint32_t m_parent;  // itself for a root
        std::uint32_t m_size;    // entries below a root, itself included
        std::int32_t m_group;    // the group number, valid at a root
    };
    std::vector<CLink> m_links;

    CEquivSet() = default;
    // The views in m_entryGroup point into m_groups, so a set is not copied.
    CEquivSet(const CEquivSet&) = delete;
    CEquivSet& operator=(const CEquivSet&) = delete;

    // The number of the group that holds entry, or -1 when the entry is not held.
    std::int32_t GroupOf(std::string_view entry) const;

    // The entry lists in ascending group number, as WriteEquivFile takes them.
    std::vector<const std::list<std::string>*> GroupLists() const;
};

// Reads the equivalence file at path and merges its groups into set, which may already hold
// the groups of earlier files. True when the file was read to its end (a read error counts as
// the end). False after showing "Cannot open file" or "Not an equivalence file" as a failure;
// set is then unchanged.
bool ReadEquivFile(const std::string& path, CEquivSet& set, CUserInteraction& ui);

// Writes the equivalence file text to path (CR LF line ends): the first line, then every group
// with at least two entries, in the order given, entries written as they are. The lists are
// borrowed, not copied. The text goes through a CReplacementFile, which replaces path once it
// is written completely: true then. False, leaving a file at path as it was, when
// path is empty or a folder, or the file cannot be created, written completely or moved.
bool WriteEquivFile(const std::string& path,
                    const std::vector<const std::vector<std::string>*>& groups);
bool WriteEquivFile(const std::string& path,
                    const std::vector<const std::list<std::string>*>& groups);
bool WriteEquivFile(const std::string& path, const std::vector<std::vector<std::string>>& groups);

}  // namespace ostrake
