/*
 * Tells names and lines apart by plain text tests, with one flag carrying the group state from
 * line to line.
 */
#include "pack/PackFormat.h"

#include "platform/Text.h"

namespace ostrake {

bool IsPageKey(std::string_view name) {
    return name.size() == 32 &&
           name.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}

CEntryName SplitName(std::string_view name) {
    const std::size_t slash = name.find('\\');
    // The rectangle keeps later backslashes: "A\B\C" gives page "A" and rectangle "B\C", while
    // "\B" gives an empty page.
    if (slash == std::string_view::npos) {
        return {name, {}};
    }
    return {name.substr(0, slash), name.substr(slash + 1)};
}

CEquivBlocks::Line CEquivBlocks::Read(std::string_view line) {
    if (!m_inGroup) {
        m_inGroup = StartsWith(line, kBeginEquiv);
        return m_inGroup ? Line::Begin : Line::Outside;
    }
    if (StartsWith(line, kEndEquiv)) {
        m_inGroup = false;
        return Line::End;
    }
    return Line::Entry;
}

}  // namespace ostrake
