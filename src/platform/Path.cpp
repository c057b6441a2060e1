/*
 * Handles paths purely as text: nothing here asks the file system whether a path exists or where a
 * link leads. Folders and names are joined and split at kPathSeparator, and runs of separators can
 * be found and collapsed. CutPathBelow builds on that: its path and prefix must both be collapsed
 * already, because IsPathBelow compares them byte by byte. Values from pack files are tested for
 * being absolute, and their backslashes become the native separator.
 */
#include "platform/Path.h"

#include <algorithm>
#include <utility>

namespace ostrake {

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path;
    JoinPath(folder, name, path);
    return path;
}

// folder and name must not point into path: reserve may move its bytes, and assign overwrites
// them.
void JoinPath(std::string_view folder, std::string_view name, std::string& path) {
    path.reserve(folder.size() + 1 + name.size());
    path.assign(folder).append(1, kPathSeparator).append(name);
}

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t separator = path.rfind(kPathSeparator);
    if (separator == std::string::npos) {
        folder = ".";
        name = path;
        return;
    }
    // For "/name" the separator is at 0 and substr would give an empty folder, so the root is kept
    // as "/".
    folder = separator == 0 ? std::string(1, kPathSeparator) : path.substr(0, separator);
    name = path.substr(separator + 1);
}

std::size_t FindLastSeparator(std::string_view path) {
#ifdef _WIN32
    return path.find_last_of("/\\");
#else
    return path.rfind(kPathSeparator);
#endif
}

namespace {

// The first of two separators in a row, or end.
std::string_view::const_iterator FindSeparatorRun(std::string_view path) {
    return std::adjacent_find(path.begin(), path.end(),
                              [](char a, char b) { return a == kPathSeparator && b == a; });
}

}  // namespace

bool HasSeparatorRun(std::string_view path) {
    return FindSeparatorRun(path) != path.end();
}

std::string CollapseSeparators(const std::string& path) {
    const std::string_view view(path);
    const std::size_t first = static_cast<std::size_t>(FindSeparatorRun(view) - view.begin());
    if (first == path.size()) {
        return path;
    }
    // The copy ends with the run's first separator and the loop starts behind its second: "a//b"
    // gives "a/", then "b" from index 3.
    std::string collapsed(path, 0, first + 1);
    for (std::size_t i = first + 2; i < path.size(); ++i) {
        if (path[i] != kPathSeparator || collapsed.back() != kPathSeparator) {
            collapsed += path[i];
        }
    }
    return collapsed;
}

bool IsPathBelow(std::string_view path, std::string_view prefix) {
    if (path.substr(0, prefix.size()) != prefix) {
        return false;
    }
    for (std::size_t start = prefix.size(); start <= path.size();) {
        std::size_t end = path.find(kPathSeparator, start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        // Whole components are compared: with the prefix "d/", the path "d/a/../b" is refused but
        // "d/..b" passes.
        if (path.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool CutPathBelow(std::string& path, const std::string& prefix) {
    if (!IsPathBelow(path, prefix)) {
        return false;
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
