/*
 * Writes the files of a texture pack below one root folder. The mapping, equivalence and link
 * methods turn their lines into CR LF text and pass it to AddFile, which joins the path to the
 * root and writes it through WriteBytes. Nothing is removed afterwards, so the folder's lifetime
 * is the caller's concern.
 */
#include "support/PackBuilder.h"

#include <filesystem>

#include "support/TestFiles.h"

namespace ostrake::test {

CPackBuilder::CPackBuilder(std::string folder) : m_folder(std::move(folder)) {
    std::filesystem::create_directories(m_folder);
}

std::string CPackBuilder::operator/(const std::string& relative) const {
    return m_folder + "/" + relative;
}

std::string CPackBuilder::AddFile(const std::string& relative, const std::string& bytes) {
    const std::string path = *this / relative;
    WriteBytes(path, bytes);
    return path;
}

std::string CPackBuilder::AddFolder(const std::string& relative) {
    const std::string path = *this / relative;
    std::filesystem::create_directories(path);
    return path;
}

std::string CPackBuilder::AddMapping(const std::string& name,
                                     const std::vector<std::string>& lines) {
    return AddFile(name, CrLfLines({"ORVELT TEXTURE MAPPING"}) + CrLfLines(lines));
}

std::string CPackBuilder::AddEquiv(const std::string& name,
                                   const std::vector<std::vector<std::string>>& groups) {
    std::vector<std::string> lines{"ORVELT TEXTURE EQUIV"};
    // An empty line precedes each block, and an empty group still gives a BeginEquiv and EndEquiv
    // pair.
    for (const std::vector<std::string>& group : groups) {
        lines.push_back("");
        lines.push_back("BeginEquiv");
        lines.insert(lines.end(), group.begin(), group.end());
        lines.push_back("EndEquiv");
    }
    return AddFile(name, CrLfLines(lines));
}

std::string CPackBuilder::AddLink(const std::string& relative, const std::string& target) {
    return AddFile(relative, CrLfLines({"TLNK:" + target}));
}

std::string CrLfLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so to may contain from: replacing "a" by "aa"
    // in "aba" gives "aabaa". from must not be empty, since an empty string is found at every
    // position and the loop would not end.
    for (std::size_t pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size())) {
        text.replace(pos, from.size(), to);
    }
    return text;
}

}  // namespace ostrake::test
