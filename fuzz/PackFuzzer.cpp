// Fuzz target: the texture pack model. The input is split at kPartSeparator into a mapping
// file, an equivalence file and a link file, which are put into a pack folder that also holds
// a few page folders; then ReadFolder, GetPageKeys and FindTextures for every key, once with
// CMappingFile (links followed) and once with CMappingFileCheck (links reported as themselves).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "PackLayout.h"
#include "pack/MappingFile.h"

namespace ostrake::fuzz {
namespace {

void LookUpEveryPage(CMappingFile& mapping, bool linksAreFiles) {
    try {
        mapping.ReadFolder(kPackFolder);
    } catch (const CInvalidMappingError&) {
        // The operations end here with the error's text; the lookups below must still be safe
        // on what was read before it.
    }
    const std::vector<std::string> keys = mapping.GetPageKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        Check(i == 0 || keys[i - 1] < keys[i], "page keys ascend without duplicates");
        for (const CTexEntry& entry : mapping.FindTextures(keys[i])) {
            // Without links followed, every path is a file the lookup found.
            Check(!linksAreFiles || GetFileSystem().OpenRead(entry.path),
                  "a found texture file exists");
        }
    }
}

}  // namespace
}  // namespace ostrake::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ostrake;
    std::vector<std::string> parts = fuzz::SplitInput(data, size, fuzz::kPartSeparator);
    parts.resize(3);
    fuzz::CMemoryFileSystem files;
    CScopedFileSystem scoped(files);
    fuzz::AddPackLayout(files, parts[0], parts[1], parts[2]);
    {
        CMappingFile mapping;
        fuzz::LookUpEveryPage(mapping, false);
    }
    {
        CMappingFileCheck mapping;
        fuzz::LookUpEveryPage(mapping, true);
    }
    return 0;
}
