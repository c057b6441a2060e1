// Fuzz target: the texture pack model. The input is split at kPartSeparator into a mapping
// file, an equivalence file and a link file, which are put into a pack folder that also holds
// a few page folders; then ReadFolder, GetPages and FindTextures for every page (as given and by
// its key), once with CMappingFile (links followed) and once with CMappingFileCheck (links reported
// as themselves).
#include <algorithm>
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
    const std::vector<CPackPage> pages = mapping.GetPages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        Check(i == 0 || pages[i - 1].key < pages[i].key, "page keys ascend without duplicates");
        const std::vector<CTexEntry> entries = mapping.FindTextures(pages[i]);
        for (const CTexEntry& entry : entries) {
            // Without links followed, every path is a file the lookup found.
            Check(!linksAreFiles || GetFileSystem().OpenRead(entry.path),
                  "a found texture file exists");
        }
        const std::vector<CTexEntry> byKey = mapping.FindTextures(pages[i].key);
        Check(byKey.size() == entries.size() &&
                  std::equal(byKey.begin(), byKey.end(), entries.begin(),
                             [](const CTexEntry& a, const CTexEntry& b) {
                                 return a.box == b.box && a.path == b.path;
                             }),
              "a page as given finds what its key finds");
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
