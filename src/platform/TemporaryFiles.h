// Ostrake's temporary files: their hidden names, and the sweep of those a killed run left.
#pragma once

#include <string>

namespace ostrake {

// A fresh hidden name ".~ostrake.PID.XXXXXX" (kTemporaryPrefix), short whatever the target's name.
std::string TemporaryName();

// The process that made a temporary file of this name, or 0 when it is no such name.
unsigned long TemporaryOwner(const std::string& name);

// Removes the temporary files of runs that have ended (killed ones) from folder, once per
// folder and process: the hidden files of systems without unnamed files, and the one a kill
// between naming an unnamed file and renaming it over its target leaves. Files of running
// processes are left alone.
void RemoveLeftovers(const std::string& folder);

}  // namespace ostrake
