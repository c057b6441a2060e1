// Ostrake's temporary files: their hidden names, and the sweep of those a killed run left.
#pragma once

#include <string>

namespace ostrake {

class CFileSystem;

// A fresh hidden name ".~ostrake.PID.XXXXXX" (kTemporaryPrefix), short whatever the target's name.
std::string TemporaryName();

// The process that made a temporary file of this name, or 0 when it is no such name.
unsigned long TemporaryOwner(const std::string& name);

// Removes the temporary files and folders of runs that have ended (killed ones) from folder,
// once per folder and process: the hidden files of systems without unnamed files, the one a kill
// between naming an unnamed file and renaming it over its target leaves, and the hidden folders
// a kill leaves before they were named (their files, then the folder). Those of running
// processes are left alone, and so is whatever cannot be removed.
void RemoveLeftovers(const std::string& folder);

// Deletes the files of a hidden folder of Ostrake's own, then the folder. A link is not followed
// and a subfolder not entered: what cannot be removed stays.
void RemoveTemporaryFolder(CFileSystem& fileSystem, const std::string& folder);

}  // namespace ostrake
