#include "platform/Path.h"

#include <algorithm>
#include <utility>

namespace ostrake {

std::string JoinPath(const std::string& folder, const std::string& name) {
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path += folder;
    path += kPathSeparator;
    path += name;
    return path;
}

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t separator = path.rfind(kPathSeparator);
    if (separator == std::string::npos) {
        folder = ".";
        name = path;
        return;
    }
    folder = separator == 0 ? std::string(1, kPathSeparator) : path.substr(0, separator);
    name = path.substr(separator + 1);
}

std::string CollapseSeparators(const std::string& path) {
    std::string collapsed;
    collapsed.reserve(path.size());
    for (const char c : path) {
        if (c != kPathSeparator || collapsed.empty() || collapsed.back() != kPathSeparator) {
            collapsed += c;
        }
    }
    return collapsed;
}

bool CutPathBelow(std::string& path, const std::string& prefix) {
    if (path.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    for (std::size_t start = prefix.size(); start <= path.size();) {
        std::size_t end = path.find(kPathSeparator, start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (end - start == 2 && path.compare(start, 2, "..") == 0) {
            return false;
        }
        start = end + 1;
    }
    path.erase(0, prefix.size());
    return true;
}

std::string NativePackPath(const std::string& packPath) {
    std::string path = packPath;
    if (kPathSeparator != '\\') {
        std::replace(path.begin(), path.end(), '\\', kPathSeparator);
    }
    return path;
}

bool IsAbsolutePackValue(const std::string& value) {
    if (value.size() >= 2 && value[1] == ':') {
        return true;
    }
    return kPathSeparator == '/' && !value.empty() && (value[0] == '/' || value[0] == '\\');
}

}  // namespace ostrake
