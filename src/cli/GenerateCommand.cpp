// ostrake generate FOLDER [-o FILE]
#include "cli/Command.h"
#include "equiv/GenerateOperation.h"

namespace ostrake {

// Needs no class of its own: CFolderCommand takes the texts, the default output name and the
// function to run.
std::unique_ptr<CCommand> MakeGenerateCommand() {
    return std::make_unique<CFolderCommand>(
        "generate", "Write an equivalence file of the identical region bitmaps of a capture",
        "Capture root: the capture folder followed by /Capture", "equiv.txt", "Generate",
        RunGenerate);
}

}  // namespace ostrake
