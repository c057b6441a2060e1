#include "platform/Path.h"

#include <algorithm>

namespace ostrake {

std::string JoinPath(const std::string& folder, const std::string& name) {
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path += folder;
    path += kPathSeparator;
    path += name;
    return path;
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

bool GetPathBelow(const std::string& path, const std::string& folder, std::string& below) {
    const std::string prefix = CollapseSeparators(folder + kPathSeparator);
    const std::string whole = CollapseSeparators(path);
    if (whole.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    const std::string rest = whole.substr(prefix.size());
    for (std::size_t start = 0; start <= rest.size();) {
        std::size_t end = rest.find(kPathSeparator, start);
        if (end == std::string::npos) {
            end = rest.size();
        }
        if (rest.compare(start, end - start, "..") == 0 && end - start == 2) {
            return false;
        }
        start = end + 1;
    }
    below = rest;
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
