// Joining names to folders, and turning the Windows-style paths written in pack files into
// paths of this platform.
#pragma once

#include <string>
#include <string_view>

namespace ostrake {

// The separator names are joined with: "/" on every system (Windows takes it as it takes "\\"),
// so that outputs naming paths are the same everywhere.
constexpr char kPathSeparator = '/';

// folder + separator + name, with no test of whether folder already ends in a separator.
std::string JoinPath(std::string_view folder, std::string_view name);
// The same into path, whose room serves again.
void JoinPath(std::string_view folder, std::string_view name, std::string& path);

// The folder part of path ("." when it has none) and the name after its last separator.
void SplitPath(const std::string& path, std::string& folder, std::string& name);

// The position of path's last separator as the system reads it ("/", and "\\" on Windows), or
// npos when it has none.
std::size_t FindLastSeparator(std::string_view path);

// Cuts prefix, CollapseSeparators(folder + separator), from path, which has its separators
// collapsed already, when path leads into folder as its text stands: it begins with the prefix
// and no ".." component follows. Runs of separators count as one, as the system reads them.
// False (path untouched) when path does not lead into the folder.
bool CutPathBelow(std::string& path, const std::string& prefix);
// True when CutPathBelow would cut the prefix from path.
bool IsPathBelow(std::string_view path, std::string_view prefix);

// path with every run of separators made one.
std::string CollapseSeparators(const std::string& path);
// True when path holds a run of separators, which CollapseSeparators would shorten.
bool HasSeparatorRun(std::string_view path);

// A path text as written in a pack file ("\\" separators) in native form.
std::string NativePackPath(const std::string& packPath);

// True when a pack-file value is absolute: a drive letter and colon, or a leading
// separator on this platform.
bool IsAbsolutePackValue(const std::string& value);

}  // namespace ostrake
