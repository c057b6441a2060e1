// The texts the pack's files are made of, spelled once: the first lines that make a text file a
// mapping file or an equivalence file, the blocks of equivalence groups, page keys and entry
// names. The readers and writers of both files, and the operations that look at folder names,
// use these.
#pragma once

#include <string_view>

namespace ostrake {

// The first line of a mapping file, and of an equivalence file (a line that starts with one).
inline constexpr std::string_view kMappingHeader = "ORVELT TEXTURE MAPPING";
inline constexpr std::string_view kEquivHeader = "ORVELT TEXTURE EQUIV";
// The lines that open and close a group of equivalent entries.
inline constexpr std::string_view kBeginEquiv = "BeginEquiv";
inline constexpr std::string_view kEndEquiv = "EndEquiv";

// True when name is a page key, as page folders are named: 32 upper-case hexadecimal digits.
bool IsPageKey(std::string_view name);

// An entry name "PAGE\RECTANGLE" cut at its first backslash; without one, all of it is the page
// and the rectangle is empty. Views into the name.
struct CEntryName {
    std::string_view page;
    std::string_view rect;
};
CEntryName SplitName(std::string_view name);

// Tells the lines of an equivalence file after its first line apart, one at a time: a line
// starting with kBeginEquiv outside a group opens one, a line starting with kEndEquiv inside
// closes it, every other line inside is an entry (the line trimmed); lines outside groups mean
// nothing.
class CEquivBlocks {
public:
    enum class Line { Outside, Begin, Entry, End };

    Line Read(std::string_view line);
    // True while a group is open: at the end of the file, a group its end line never closed.
    bool InGroup() const { return m_inGroup; }

private:
    bool m_inGroup = false;
};

}  // namespace ostrake
