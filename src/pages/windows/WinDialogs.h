// The dialogs the Windows sheet opens: the Common Item Dialogs for folders, level files and the
// output file, and task dialogs for messages, questions and About. Paths come and go as the
// model holds them (UTF-8, "/").
#pragma once

#include <string>
#include <vector>

#include "interaction/UserInteraction.h"
#include "pages/windows/WinUi.h"

namespace ostrake {

// Folder picker titled "Select a Directory", opened in startFolder ("": where the system likes).
// True with the folder on confirmation; false, folder unchanged, on cancel.
bool ChooseFolder(HWND owner, const std::string& startFolder, std::string& folder);

// Open-file picker with nameFilters ("Level File (*.phd *.tub)"; none: every file), opened in
// startFolder; several lets the person choose more than one file. True with the files chosen.
bool ChooseOpenFiles(HWND owner, const std::vector<std::string>& nameFilters,
                     const std::string& startFolder, bool several, std::vector<std::string>& files);

// Save dialog proposing defaultName in startFolder, default extension ".txt", asking before
// it replaces a file. The full path, or "" when cancelled.
std::string ChooseOutputFile(HWND owner, const std::string& defaultName,
                             const std::string& startFolder);

// A question with a command link per choice and Cancel: the index chosen, or -1.
int Ask(HWND owner, const std::string& text, const std::vector<std::string>& choices);

// The message of an operation: information icon for a result, warning icon for a failure, OK.
// A writtenPath adds Open (the file or folder with its program) and Open Folder (Explorer on
// the folder that holds it, the file selected).
void ShowMessage(HWND owner, const std::string& text, MessageKind kind,
                 const std::string& writtenPath);

// Opens path with the program the system has for it; when none answers, a message says so.
void OpenPath(HWND owner, const std::string& path);

// The version, the licence and where the documentation is.
void ShowAbout(HWND owner);

}  // namespace ostrake
