// Equivalence file texts for tests: an input as a person might write it, and the exact bytes
// the writer produces for the same groups.
#pragma once

#include <string>
#include <vector>

namespace ostrake::test {

// The magic line, then every group between its markers; LF line ends, no blank lines.
inline std::string EquivInputText(const std::vector<std::vector<std::string>>& groups) {
    std::string text = "ORVELT TEXTURE EQUIV\n";
    for (const auto& group : groups) {
        text += "BeginEquiv\n";
        for (const std::string& entry : group) {
            text += entry + "\n";
        }
        text += "EndEquiv\n";
    }
    return text;
}

// The groups as the writer takes them: borrowed lists.
inline std::vector<const std::vector<std::string>*> GroupPointers(
    const std::vector<std::vector<std::string>>& groups) {
    std::vector<const std::vector<std::string>*> pointers;
    for (const auto& group : groups) {
        pointers.push_back(&group);
    }
    return pointers;
}

// The writer's bytes: CR LF line ends and an empty line before every group.
inline std::string EquivFileBytes(const std::vector<std::vector<std::string>>& groups) {
    std::string text = "ORVELT TEXTURE EQUIV\r\n";
    for (const auto& group : groups) {
        text += "\r\nBeginEquiv\r\n";
        for (const std::string& entry : group) {
            text += entry + "\r\n";
        }
        text += "EndEquiv\r\n";
    }
    return text;
}

}  // namespace ostrake::test
