// ostrake list FOLDER [-o FILE]
#include "cli/Command.h"
#include "pack/ListOperation.h"

namespace ostrake {

std::unique_ptr<CCommand> MakeListCommand() {
    return std::make_unique<CFolderCommand>(
        "list", "Write every rectangle that a texture pack supplies, with its file",
        "Texture pack folder", "texture.log", "List", RunList);
}

}  // namespace ostrake
