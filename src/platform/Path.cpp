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
