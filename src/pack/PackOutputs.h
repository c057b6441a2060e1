// CPackOutputs: keeps the output of an operation that reads a texture pack off the pack's own
// files and folders, and off any other file the operation reads.
#pragma once

#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace ostrake {

class CPackOutputs {
public:
    // files are the files the operation will write, folders the folders it will write into.
    explicit CPackOutputs(std::vector<std::string> files,
                          std::vector<std::string> folders = std::vector<std::string>());

    // Tells of a file that the pack model found or read (a texture or link file). Cheap: only a
    // file with the name of an output is kept for the final comparison.
    void NotePackFile(const std::string& path);
    // Tells of an input that is no part of the pack (a level file), named by label in the
    // refusal ("level file").
    void NoteInputFile(const std::string& path, const std::string& label);

    // The failure text for the first output that is a mapping or equivalence file directly in
    // packFolder (whose listing is packEntries), a noted file, or, for an output folder, the
    // pack folder, one of its folders or the folder of a noted file: "Output file is one of the
    // texture pack's files: PATH; choose another output file", "Output folder is one of the
    // texture pack's folders: ..." or "Output file is the level file PATH; ...". Empty when no
    // output is one of them.
    std::string Refusal(const std::string& packFolder,
                        const std::vector<CFolderEntry>& packEntries) const;

private:
    struct CInput {
        std::string path;
        std::string label;
    };

    std::vector<std::string> m_files;
    std::vector<std::string> m_folders;
    std::vector<std::string> m_names;        // file names of m_files and m_folders
    std::vector<std::string> m_namesakes;    // noted pack files of an output's name
    std::vector<std::string> m_folderSakes;  // folders of noted files, of an output folder's name
    std::vector<CInput> m_inputs;
};

}  // namespace ostrake
