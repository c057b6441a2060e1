// Builds small texture packs in a folder for tests: mapping, equivalence and link files and
// page folders holding texture files. Text files end their lines with CR LF, as packs made on
// Windows do.
#pragma once

#include <string>
#include <vector>

namespace ostrake::test {

class CPackBuilder {
public:
    // Creates folder (and missing parents) when it does not exist.
    explicit CPackBuilder(std::string folder);

    const std::string& Path() const { return m_folder; }
    // Path() + "/" + relative.
    std::string operator/(const std::string& relative) const;

    // Writes Path()/relative (parent folders created); returns its full path.
    std::string AddFile(const std::string& relative, const std::string& bytes = "BM image");
    // An empty folder Path()/relative (parents created); returns its full path.
    std::string AddFolder(const std::string& relative);
    // "ORVELT TEXTURE MAPPING" followed by the lines.
    std::string AddMapping(const std::string& name, const std::vector<std::string>& lines);
    // "ORVELT TEXTURE EQUIV" followed by one "BeginEquiv" ... "EndEquiv" block per group.
    std::string AddEquiv(const std::string& name,
                         const std::vector<std::vector<std::string>>& groups);
    // A link file whose first line is "TLNK:" + target.
    std::string AddLink(const std::string& relative, const std::string& target);

private:
    std::string m_folder;
};

// Every line followed by CR LF.
std::string CrLfLines(const std::vector<std::string>& lines);

// The text with every occurrence of from replaced by to (placeholders in expected texts).
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

}  // namespace ostrake::test
