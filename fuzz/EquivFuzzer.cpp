// Fuzz target: ReadEquivFile on a file holding the input into a CEquivSet, then WriteEquivFile.
// The set must stay consistent (every entry held once, in the group its number names), and
// reading the written file back must give the same groups, unless an entry cannot be written
// as itself: one longer than a read (read back as two entries), or one that begins with the
// end marker (read from an indented line, but ending the group when written unindented).
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "equiv/EquivFile.h"
#include "platform/LineReader.h"

namespace ostrake::fuzz {
namespace {

using Groups = std::set<std::set<std::string>>;

// The groups of at least two entries, and whether every entry can be read back as itself.
Groups CheckedGroups(const CEquivSet& set, bool& writable) {
    Groups groups;
    std::size_t entries = 0;
    writable = true;
    set.ForEachGroup([&](std::int32_t number, const std::vector<std::string_view>& group) {
        Check(!group.empty(), "no group is empty");
        Check(number < set.NextGroup(), "group numbers are given in order");
        for (const std::string_view entry : group) {
            Check(set.GroupOf(entry) == number, "an entry lies in the group that holds it");
            Check(entry.find('\0') == std::string_view::npos, "no entry holds a NUL byte");
            writable = writable && entry.size() < CLineReader::kMaxRead - 2 &&
                       entry.compare(0, 8, "EndEquiv") != 0;
        }
        entries += group.size();
        if (group.size() >= 2) {
            std::set<std::string> members;
            for (const std::string_view entry : group) {
                members.emplace(entry);
            }
            groups.insert(std::move(members));
        }
    });
    Check(entries == set.EntryCount(), "every entry is held once");
    return groups;
}

}  // namespace
}  // namespace ostrake::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostrake;
    fuzz::CMemoryFileSystem files;
    CScopedFileSystem scoped(files);
    files.AddFile("/in/equiv.txt", std::string(reinterpret_cast<const char*>(data), size));
    files.AddFolder("/out");
    fuzz::CQuietUi ui;
    CEquivSet set;
    if (!ReadEquivFile("/in/equiv.txt", set, ui)) {
        fuzz::Check(set.IsEmpty() && ui.m_failures == 1, "a rejected file adds nothing");
        return 0;
    }
    bool writable = true;
    const fuzz::Groups groups = fuzz::CheckedGroups(set, writable);
    fuzz::Check(static_cast<bool>(WriteEquivFile("/out/newequiv.txt", set.GroupLists())),
                "the file is written");
    CEquivSet again;
    fuzz::Check(ReadEquivFile("/out/newequiv.txt", again, ui), "the written file is read");
    bool unused = true;
    const fuzz::Groups reread = fuzz::CheckedGroups(again, unused);
    fuzz::Check(!writable || reread == groups, "the written file holds the same groups");
    return 0;
}
