// The line `ostrake --version` prints (without its line end). Plain constants, so that the Linux
// launcher, which links only the C library, answers --version with the same bytes as the command
// line; OSTRAKE_VERSION comes from the build (the ostrake_version target).
#pragma once

namespace ostrake {

inline constexpr char kVersionLine[] = "Ostrake v" OSTRAKE_VERSION;

}  // namespace ostrake
