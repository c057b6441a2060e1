// ostrake check FOLDER [-o FILE]
#include "cli/Command.h"
#include "pack/CheckOperation.h"

namespace ostrake {

std::unique_ptr<CCommand> MakeCheckCommand() {
    return std::make_unique<CFolderCommand>(
        "check", "Write the rectangles that a texture pack supplies more than once",
        "Texture pack folder", "repeats.log", "Check", RunCheck);
}

}  // namespace ostrake
