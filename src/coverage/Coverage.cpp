#include "coverage/Coverage.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "box/BoxIndex.h"
#include "capture/PageMerge.h"
#include "capture/TexHandler.h"
#include "coverage/Preview.h"
#include "image/Image.h"
#include "interaction/OperationSupport.h"
#include "level/PHDFile.h"
#include "pack/MappingFile.h"
#include "platform/FileSystem.h"
#include "platform/Md5.h"
#include "platform/Path.h"

namespace ostrake {
namespace {

constexpr int kPageSize = CCoveragePage::kSize;
// A capture gives a partition to this many texture slots only; tiles beyond them draw nothing.
constexpr int kNumSlots = static_cast<int>(CTexHandler::kNumSlots);

// What was read of one image: its facts and, when it could be read, the image.
struct CImageRead {
    CImageFacts facts;
    std::shared_ptr<const CPackImage> image;
};

// Reads the image of an open file whole; the file is closed on return.
CImageRead ReadWholeImage(std::unique_ptr<CReadFile> file) {
    CImageRead read;
    const std::unique_ptr<CImage> image = ReadImage(std::move(file));
    if (image) {
        read.facts = {true, image->GetWidth(), image->GetHeight()};
        read.image = std::make_shared<const CPackImage>(CPackImage::Read(*image));
    }
    return read;
}

// The pack model, remembering every link it follows so that links to nothing can be told, and
// reading every texture file that is an image at the open that tells it from a link, so that
// no image of the pack is opened twice.
class CCoverageMapping : public CMappingFile {
public:
    // known: texture file -> the image it stood for in an earlier run, for files that have not
    // changed since; they are not opened again to tell a link from an image.
    explicit CCoverageMapping(const std::unordered_map<std::string, std::string>& known)
        : m_known(known) {}

    std::string ResolveLink(CTexFile file, const std::string& root) const override {
        const auto known = m_known.find(file.path);
        std::string target =
            known != m_known.end() ? known->second : CMappingFile::ResolveLink(file, root);
        if (target != file.path && m_links.emplace(file.path, target).second) {
            m_newLinks.emplace_back(file.path, target);
        }
        return target;
    }

    // link file -> the image it stands for, of every link followed so far.
    const std::map<std::string, std::string>& Links() const { return m_links; }

    // The links followed for the first time since the last call, (link, target) in the order
    // they were met.
    std::vector<std::pair<std::string, std::string>> TakeNewLinks() {
        return std::exchange(m_newLinks, {});
    }

    // The images read since the last call, by path.
    std::map<std::string, CImageRead> TakeImages() { return std::exchange(m_images, {}); }

    // key -> folder of every mapping entry, ascending by key.
    std::map<std::string, std::string> MappedFolders() const {
        return {m_folders.begin(), m_folders.end()};
    }

protected:
    void ReadImageFile(const std::string& path, std::unique_ptr<CReadFile> file) const override {
        m_images[path] = ReadWholeImage(std::move(file));
    }

private:
    const std::unordered_map<std::string, std::string>& m_known;
    mutable std::map<std::string, std::string> m_links;
    mutable std::vector<std::pair<std::string, std::string>> m_newLinks;
    mutable std::map<std::string, CImageRead> m_images;
};

// Rectangles as the levels give them: appended level after level, then sorted and each made one
// by SettleBoxes; a third of the memory a set of them takes.
using CBoxList = std::vector<CBox>;

void SettleBoxes(CBoxList& boxes) {
    std::sort(boxes.begin(), boxes.end());
    boxes.erase(std::unique(boxes.begin(), boxes.end()), boxes.end());
    boxes.shrink_to_fit();
}

// What the levels say about one page before the pack is asked.
struct CPageUse {
    // Its pixels when an earlier result holds them; else they are read again from tile of the
    // level levelUses[level] when the page's turn comes, so that a run holds one page's pixels.
    std::vector<std::uint8_t> pixels;
    std::size_t level = 0;
    int tile = 0;
    std::uint64_t tileHash = 0;  // of the tile's pixels when the level was read
    std::size_t palette = 0;     // index into the run's palettes
    // The levels that use it, ascending: their lists hold its rectangles.
    std::vector<std::size_t> users;
};

struct CLevelUse {
    std::string file;
    std::string name;
    std::map<std::string, CBoxList> pages;
};

// What the levels say before the pack is asked: every page by key, each level's pages, and the
// palettes the pages take (one a level: a page takes that of the first level that uses it).
struct CLevelsRead {
    std::map<std::string, CPageUse> pages;
    std::vector<CLevelUse> levels;
    std::vector<std::array<std::uint32_t, 256>> palettes;

    // Sorts every list of rectangles once all are added.
    void Settle() {
        for (CLevelUse& level : levels) {
            for (auto& page : level.pages) {
                SettleBoxes(page.second);
            }
        }
    }
};

// What follows a link's target that cannot be read, in the link's problem.
std::string WhyUnread(const CFileResult& read) {
    switch (read.failure) {
        case FileFailure::Missing:
            return " does not exist";
        case FileFailure::Special:
        case FileFailure::WrongType:
            return " is not a regular file";
        default:
            return " cannot be read: " + read.reason;
    }
}

// A hash of a tile's pixels, to tell whether the file changed under the run far more cheaply
// than by their page key: eight bytes a step in four independent lanes, each word multiplied in.
std::uint64_t TileHash(const std::uint8_t* tile) {
    constexpr std::size_t kWords = std::size_t{kPageSize} * kPageSize / 8;
    constexpr std::uint64_t kPrime = 0x9E3779B97F4A7C15ULL;
    std::array<std::uint64_t, 4> lanes = {1, 2, 3, 4};
    for (std::size_t i = 0; i < kWords; i += lanes.size()) {
        for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
            std::uint64_t word = 0;
            std::memcpy(&word, tile + (i + lane) * 8, 8);
            lanes[lane] = (lanes[lane] ^ word) * kPrime;
            lanes[lane] ^= lanes[lane] >> 29;
        }
    }
    return lanes[0] ^ (lanes[1] * 3) ^ (lanes[2] * 5) ^ (lanes[3] * 7);
}

// The rectangles of a level, page by page: each texture slot merges what is drawn on it in
// texture order, starting empty as in an empty capture folder; slots of one page are united.
void CollectLevel(const CPHDFile& level, std::size_t levelIndex, CLevelsRead& read) {
    CLevelUse& use = read.levels[levelIndex];
    const int numTiles = std::min(level.NumTiles(), kNumSlots);
    std::vector<std::vector<CBox>> drawn(static_cast<std::size_t>(std::max(numTiles, 0)));
    for (int j = 0; j < level.NumTextures(); ++j) {
        const TexArea& area = level.Texture(j);
        if (area.tile < 0 || area.tile >= numTiles) {
            continue;
        }
        drawn[static_cast<std::size_t>(area.tile)].emplace_back(2, AreaVertices(area).vertices);
    }
    bool paletteTaken = false;
    for (int i = 0; i < numTiles; ++i) {
        const std::vector<CBox> merged =
            MergeDrawnBoxes(drawn[static_cast<std::size_t>(i)], kPageSize, kPageSize);
        if (merged.empty()) {
            continue;
        }
        const std::uint8_t* tile = level.Tile(i);
        const std::size_t tileBytes = std::size_t{kPageSize} * kPageSize;
        const std::string key = CMappingFile::KeyFromDigest(ComputeMd5(tile, tileBytes));
        CBoxList& levelBoxes = use.pages[key];
        levelBoxes.insert(levelBoxes.end(), merged.begin(), merged.end());
        const auto [it, added] = read.pages.try_emplace(key);
        CPageUse& page = it->second;
        if (added) {
            if (!paletteTaken) {
                std::copy(level.Palette(), level.Palette() + 256,
                          read.palettes.emplace_back().begin());
                paletteTaken = true;
            }
            page.level = levelIndex;
            page.tile = i;
            page.tileHash = TileHash(tile);
            page.palette = read.palettes.size() - 1;
        }
        if (page.users.empty() || page.users.back() != levelIndex) {
            page.users.push_back(levelIndex);
        }
    }
}

// Pixels of the page that some pack rectangle covers, as sums over every top-left corner, so
// that the covered pixels of any rectangle cost four lookups. The rectangles are laid down as
// differences at their corners, so many large ones cost no more than small ones.
class CCoverMask {
public:
    explicit CCoverMask(const std::vector<CBox>& boxes)
        : m_sums((kPageSize + 1) * (kPageSize + 1), 0) {
        std::vector<std::int32_t> edges((kPageSize + 1) * (kPageSize + 1), 0);
        const auto edge = [&edges](int x, int y) -> std::int32_t& {
            return edges[static_cast<std::size_t>(y * (kPageSize + 1) + x)];
        };
        for (const CBox& box : boxes) {
            const int x0 = Clamp(box.m_x0);
            const int x1 = Clamp(box.m_x1);
            const int y0 = Clamp(box.m_y0);
            const int y1 = Clamp(box.m_y1);
            if (x1 <= x0 || y1 <= y0) {
                continue;
            }
            ++edge(x0, y0);
            --edge(x1, y0);
            --edge(x0, y1);
            ++edge(x1, y1);
        }
        // How many boxes lie on a pixel is the sum of the differences above and left of it:
        // columns[x] sums column x down to this row, layers runs along the row.
        std::vector<std::int32_t> columns(kPageSize, 0);
        for (int y = 0; y < kPageSize; ++y) {
            std::int32_t layers = 0;
            for (int x = 0; x < kPageSize; ++x) {
                columns[static_cast<std::size_t>(x)] += edge(x, y);
                layers += columns[static_cast<std::size_t>(x)];
                Sum(x + 1, y + 1) =
                    Sum(x, y + 1) + Sum(x + 1, y) - Sum(x, y) + (layers > 0 ? 1 : 0);
            }
        }
    }

    // The pixels of box on the page: what Covered gives for a box that one pack rectangle holds.
    static std::int64_t PagePixels(const CBox& box) {
        const int width = Clamp(box.m_x1) - Clamp(box.m_x0);
        const int height = Clamp(box.m_y1) - Clamp(box.m_y0);
        return width > 0 && height > 0 ? std::int64_t{width} * height : 0;
    }

    std::int64_t Covered(const CBox& box) const {
        const int x0 = Clamp(box.m_x0);
        const int x1 = Clamp(box.m_x1);
        const int y0 = Clamp(box.m_y0);
        const int y1 = Clamp(box.m_y1);
        if (x1 <= x0 || y1 <= y0) {
            return 0;
        }
        return Sum(x1, y1) - Sum(x0, y1) - Sum(x1, y0) + Sum(x0, y0);
    }

private:
    static int Clamp(std::int32_t v) { return static_cast<int>(std::clamp(v, 0, kPageSize)); }
    std::int32_t& Sum(int x, int y) {
        return m_sums[static_cast<std::size_t>(y * (kPageSize + 1) + x)];
    }
    std::int32_t Sum(int x, int y) const {
        return m_sums[static_cast<std::size_t>(y * (kPageSize + 1) + x)];
    }
    // At most a page's pixels: 32 bits hold every sum.
    std::vector<std::int32_t> m_sums;
};

void Count(const CUsedRect& rect, CCoverageCounts& counts) {
    switch (rect.status) {
        case CoverageStatus::Supplied:
            ++counts.supplied;
            break;
        case CoverageStatus::Partly:
            ++counts.partly;
            break;
        case CoverageStatus::Missing:
            ++counts.missing;
            break;
    }
    counts.usedPixels += rect.box.Width() * rect.box.Height();
    counts.suppliedPixels += rect.suppliedPixels;
}

void AddCounts(const CCoverageCounts& from, CCoverageCounts& to) {
    to.supplied += from.supplied;
    to.partly += from.partly;
    to.missing += from.missing;
    to.usedPixels += from.usedPixels;
    to.suppliedPixels += from.suppliedPixels;
}

// Rates the page's used rectangles against the pack's entries for it, and records the repeats
// and the pack rectangles no level uses.
void RatePage(CCoveragePage& page, const std::vector<CTexEntry>& entries,
              std::vector<CCoverageProblem>& problems) {
    std::map<CBox, std::vector<const std::string*>> paths;
    for (const CTexEntry& entry : entries) {
        paths[entry.box].push_back(&entry.path);
    }
    std::vector<CBox> supplied;
    supplied.reserve(paths.size());
    for (const auto& path : paths) {
        supplied.push_back(path.first);
    }
    const CBoxIndex suppliedIndex(supplied);
    // Only a rectangle partly supplied needs the pixels counted: one that a pack rectangle holds
    // is covered whole, one that none overlaps not at all. Most pages have none partly supplied.
    std::optional<CCoverMask> mask;
    std::vector<CBox> used;
    used.reserve(page.rects.size());
    for (CUsedRect& rect : page.rects) {
        if (suppliedIndex.AnyContains(rect.box)) {
            rect.status = CoverageStatus::Supplied;
            rect.suppliedPixels = CCoverMask::PagePixels(rect.box);
        } else if (suppliedIndex.AnyOverlaps(rect.box)) {
            rect.status = CoverageStatus::Partly;
            if (!mask) {
                mask.emplace(supplied);
            }
            rect.suppliedPixels = mask->Covered(rect.box);
        } else {
            rect.status = CoverageStatus::Missing;
            rect.suppliedPixels = 0;
        }
        Count(rect, page.counts);
        used.push_back(rect.box);
    }

    const CBoxIndex usedIndex(used);
    for (const auto& [box, files] : paths) {
        if (files.size() > 1) {
            for (const std::string* file : files) {
                problems.push_back({ProblemKind::Repeat, *file,
                                    page.EntryName(box) + " is supplied " +
                                        std::to_string(files.size()) + " times"});
            }
        }
        if (!usedIndex.AnyOverlaps(box)) {
            for (const std::string* file : files) {
                problems.push_back({ProblemKind::UnusedRectangle, *file,
                                    page.EntryName(box) + " is used by none of the levels"});
            }
        }
    }
}

// "width factor 3", "height factor 3" or both, for the axes the size divides by a whole factor.
std::string WholeFactors(std::int64_t width, std::int64_t height, const CBox& box) {
    std::string text;
    if (width >= box.Width() && width % box.Width() == 0) {
        text = "width factor " + std::to_string(width / box.Width());
    }
    if (height >= box.Height() && height % box.Height() == 0) {
        text += (text.empty() ? "" : ", ") + std::string("height factor ") +
                std::to_string(height / box.Height());
    }
    return text;
}

// One rectangle an image supplies: the page and the index of its pack rectangle.
struct CImageUse {
    std::size_t page = 0;
    std::size_t packRect = 0;
};

std::string ParentFolder(const std::string& path) {
    const std::size_t slash = path.rfind(kPathSeparator);
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// What an earlier run found that still holds: the facts and likeness figures of images outside
// the folders that changed since.
class CEarlierRun {
public:
    CEarlierRun() = default;
    CEarlierRun(const CCoverageResult& result, const std::set<std::string>& changedFolders)
        : m_changedFolders(&changedFolders) {
        m_images = result.images;
        // The pack folder's mapping files give the roots links are resolved against: when it
        // changed, every texture file is looked at again.
        if (changedFolders.count(result.packFolder) == 0) {
            for (const std::string& path : result.packFiles) {
                if (changedFolders.count(ParentFolder(path)) == 0) {
                    const auto link = result.links.find(path);
                    m_textures.emplace(path, link != result.links.end() ? link->second : path);
                }
            }
        }
        for (const CCoveragePage& page : result.pages) {
            for (const CPackRect& packRect : page.supplied) {
                if (packRect.Compared()) {
                    m_likeness[{page.EntryName(packRect.box), packRect.path}] = packRect.likeness;
                }
            }
        }
    }

    // The earlier facts of the image at path, or null when it must be read again.
    const CImageFacts* Facts(const std::string& path) const {
        if (m_changedFolders == nullptr || m_changedFolders->count(ParentFolder(path)) != 0) {
            return nullptr;
        }
        const auto it = m_images.find(path);
        return it == m_images.end() ? nullptr : &it->second;
    }

    // The earlier likeness of the image at path for entryName; false when there is none.
    bool Likeness(const std::string& entryName, const std::string& path, double& likeness) const {
        const auto it = m_likeness.find({entryName, path});
        if (it == m_likeness.end()) {
            return false;
        }
        likeness = it->second;
        return true;
    }

    // Texture file -> the image it stood for, of the files that have not changed since.
    const std::unordered_map<std::string, std::string>& Textures() const { return m_textures; }

private:
    const std::set<std::string>* m_changedFolders = nullptr;
    std::unordered_map<std::string, std::string> m_textures;
    std::map<std::string, CImageFacts> m_images;
    std::map<std::pair<std::string, std::string>, double> m_likeness;
};

bool IsComparable(const CBox& box) {
    return box.Width() > 0 && box.Height() > 0 && box.Width() <= kPageSize &&
           box.Height() <= kPageSize && box.Overlaps(CBox(0, kPageSize, 0, kPageSize));
}

void SetLikeness(const CCoveragePage& page, CPackRect& packRect, double likeness,
                 std::vector<CCoverageProblem>& problems) {
    packRect.likeness = likeness;
    packRect.unlike = likeness < kUnlikeThreshold;
    if (packRect.unlike) {
        problems.push_back({ProblemKind::Unlike, packRect.path,
                            page.EntryName(packRect.box) +
                                " looks unlike what it replaces (likeness " +
                                LikenessText(likeness) + ")"});
    }
}

// Compares the image with the pixels of every rectangle of a used page it supplies, reducing it
// once per size.
void CompareImage(const CPackImage& image, const std::vector<CImageUse>& uses,
                  std::vector<CCoveragePage>& pages, std::vector<CCoverageProblem>& problems) {
    std::map<std::pair<std::int64_t, std::int64_t>, CPixels> reduced;
    for (const CImageUse& use : uses) {
        const CCoveragePage& page = pages[use.page];
        CPackRect& packRect = pages[use.page].supplied[use.packRect];
        const CBox& box = packRect.box;
        if (!IsComparable(box)) {
            continue;
        }
        CLikeness likeness;
        if (image.Width() == box.Width() && image.Height() == box.Height()) {
            likeness = MeasureLikeness(page, box, image);
            packRect.samePixels = likeness.same;
        } else {
            const auto size = std::make_pair(box.Width(), box.Height());
            auto it = reduced.find(size);
            if (it == reduced.end()) {
                it =
                    reduced
                        .emplace(size, ResamplePixels(image.Pixels(), static_cast<int>(box.Width()),
                                                      static_cast<int>(box.Height())))
                        .first;
            }
            likeness = MeasureLikeness(page, box, it->second);
        }
        SetLikeness(page, packRect, likeness.Value(), problems);
    }
}

// Takes the likeness figures of every use from the earlier run; false (nothing set) when one
// of them has none.
bool TakeEarlierLikeness(const CEarlierRun& earlier, const std::string& path,
                         const std::vector<CImageUse>& uses, std::vector<CCoveragePage>& pages,
                         std::vector<CCoverageProblem>& problems) {
    std::vector<double> figures;
    for (const CImageUse& use : uses) {
        const CCoveragePage& page = pages[use.page];
        const CBox& box = page.supplied[use.packRect].box;
        double likeness = -1;
        if (IsComparable(box) && !earlier.Likeness(page.EntryName(box), path, likeness)) {
            return false;
        }
        figures.push_back(likeness);
    }
    for (std::size_t i = 0; i < uses.size(); ++i) {
        CCoveragePage& page = pages[uses[i].page];
        if (figures[i] >= 0) {
            SetLikeness(page, page.supplied[uses[i].packRect], figures[i], problems);
        }
    }
    return true;
}

// Checks the image at path for the rectangles of one page it supplies: its facts (as the lookup
// read them, else read now or taken from what an earlier run found), its size against each
// rectangle and, when compare is set, its likeness. The pixels when they were read, else null.
std::shared_ptr<const CPackImage> CheckImage(const std::string& path,
                                             const std::vector<CImageUse>& imageUses,
                                             const CImageRead* read, const CEarlierRun& earlier,
                                             bool compare, bool keepFacts,
                                             CCoverageResult& result) {
    CImageRead fresh;
    bool compared = false;
    if (read == nullptr) {
        const CImageFacts* known = earlier.Facts(path);
        if (known != nullptr &&
            (!known->readable ||
             TakeEarlierLikeness(earlier, path, imageUses, result.pages, result.problems))) {
            fresh.facts = *known;
            compared = true;
        } else {
            fresh = ReadWholeImage(GetFileSystem().OpenRead(path).file);
        }
        read = &fresh;
    }
    const CImageFacts& facts = read->facts;
    // An image that supplies several pages is told unreadable once. Without keepFacts, only
    // the facts of unreadable images are kept, for that.
    const bool first =
        keepFacts || !facts.readable ? result.images.insert_or_assign(path, facts).second : true;
    if (!facts.readable) {
        if (first) {
            result.problems.push_back(
                {ProblemKind::UnreadableImage, path, "no reader can read it"});
        }
        return nullptr;
    }
    const std::int64_t width = facts.width;
    const std::int64_t height = facts.height;
    std::set<CBox> sized;
    for (const CImageUse& use : imageUses) {
        const CCoveragePage& page = result.pages[use.page];
        const CBox& box = page.supplied[use.packRect].box;
        if (box.Width() <= 0 || box.Height() <= 0 || !sized.insert(box).second) {
            continue;
        }
        const bool whole = width >= box.Width() && width % box.Width() == 0 &&
                           height * box.Width() == width * box.Height();
        if (whole) {
            continue;
        }
        const std::string factors = WholeFactors(width, height, box);
        result.problems.push_back({ProblemKind::ImageSize, path,
                                   std::to_string(width) + "x" + std::to_string(height) +
                                       " supplies " + page.EntryName(box) + ", which is not " +
                                       std::to_string(box.Width()) + "x" +
                                       std::to_string(box.Height()) + " times one whole factor" +
                                       (factors.empty() ? "" : " (" + factors + ")")});
    }
    if (compared) {
        return nullptr;
    }
    if (compare) {
        CompareImage(*read->image, imageUses, result.pages, result.problems);
    }
    return read->image;
}

// Checks every image that supplies a rectangle of the page at index pageIndex, each once (read:
// the images the lookup read, by path; broken: link targets that cannot be read, which are not
// checked). The pixels of the image of page.supplied[i] at i, null where none was read.
std::vector<std::shared_ptr<const CPackImage>> CheckPageImages(
    std::size_t pageIndex, const std::map<std::string, CImageRead>& read,
    const std::map<std::string, std::string>& broken, const CEarlierRun& earlier, bool compare,
    bool keepFacts, CCoverageResult& result) {
    const std::vector<CPackRect>& supplied = result.pages[pageIndex].supplied;
    std::map<std::string, std::vector<CImageUse>> uses;  // image -> the rectangles it supplies
    for (std::size_t i = 0; i < supplied.size(); ++i) {
        uses[supplied[i].path].push_back({pageIndex, i});
    }
    std::vector<std::shared_ptr<const CPackImage>> images(supplied.size());
    for (const auto& [path, imageUses] : uses) {
        if (broken.count(path) != 0) {
            continue;
        }
        const auto it = read.find(path);
        const std::shared_ptr<const CPackImage> pixels =
            CheckImage(path, imageUses, it == read.end() ? nullptr : &it->second, earlier, compare,
                       keepFacts, result);
        for (const CImageUse& use : imageUses) {
            images[use.packRect] = pixels;
        }
    }
    return images;
}

// Reads the pixels of page again from tile of levelFile, which gave them, of hash tileHash,
// when the levels were read; false after a message when they are no longer there.
bool ReadPagePixels(const std::string& levelFile, int tile, std::uint64_t tileHash,
                    CCoveragePage& page, CUserInteraction& ui) {
    if (!CPHDFile::ReadTile(levelFile, tile, page.pixels) ||
        TileHash(page.pixels.data()) != tileHash) {
        ui.ShowMessage(LevelFailureText("Level file changed while it was read", levelFile),
                       MessageKind::Failure);
        return false;
    }
    return true;
}

// Tells whether the target of each link followed for the first time can be read: the problem of
// a link to nothing, else the image read at that open (unless the lookup read it already).
// broken: target -> why it cannot be read, of every target that cannot.
void CheckNewLinks(CCoverageMapping& mapping, std::map<std::string, CImageRead>& read,
                   std::set<std::string>& looked, std::map<std::string, std::string>& broken,
                   CCoverageResult& result) {
    for (const auto& [link, target] : mapping.TakeNewLinks()) {
        if (looked.insert(target).second && read.count(target) == 0) {
            COpened<CReadFile> opened = GetFileSystem().OpenRead(target);
            if (opened) {
                read[target] = ReadWholeImage(std::move(opened.file));
            } else {
                broken[target] = WhyUnread(opened.result);
            }
        }
        const auto why = broken.find(target);
        if (why != broken.end()) {
            result.problems.push_back(
                {ProblemKind::BrokenLink, link, "its target " + target + why->second});
        }
    }
}

// Adds page, the ordinal-th of the run, to every level of levels that uses it, with the level's
// rectangles of it (indices into page.rects, unless keepRects is false) and their counts; the
// levels' own lists of the page's rectangles go.
void AddLevelPages(const CCoveragePage& page, std::size_t ordinal, bool keepRects,
                   std::vector<CLevelUse>& levels, CCoverageResult& result) {
    for (std::size_t l = 0; l < levels.size(); ++l) {
        const auto used = levels[l].pages.find(page.key);
        if (used == levels[l].pages.end()) {
            continue;
        }
        CLevelPage levelPage;
        levelPage.page = ordinal;
        for (const CBox& box : used->second) {
            const auto rectIt =
                std::lower_bound(page.rects.begin(), page.rects.end(), box,
                                 [](const CUsedRect& rect, const CBox& b) { return rect.box < b; });
            if (keepRects) {
                levelPage.rects.push_back(static_cast<std::size_t>(rectIt - page.rects.begin()));
            }
            Count(*rectIt, levelPage.counts);
        }
        CCoverageLevel& level = result.levels[l];
        AddCounts(levelPage.counts, level.counts);
        level.pages.push_back(std::move(levelPage));
        levels[l].pages.erase(used);
    }
}

// Everything after the levels are read: the pack looked up for every used page and its images
// checked, page after page, the pages handed on to sink as they are done, with the levels'
// counts. Each texture file is opened once, by the lookup, which reads the images there. What
// the levels said of a page goes once the page is done; so does the page itself when the sink
// keeps what it needs of it (KeepsPages).
OperationStatus EvaluatePack(CLevelsRead& levels, const CEarlierRun& earlier,
                             CCoveragePageSink* sink, CUserInteraction& ui,
                             CCoverageResult& result) {
    CCoverageMapping mapping(earlier.Textures());
    const bool compare = sink == nullptr || sink->WantsLikeness();
    const bool keepPages = sink == nullptr || sink->KeepsPages();
    std::set<std::string> looked;               // link targets looked at
    std::map<std::string, std::string> broken;  // of those, the ones that cannot be read
    for (const CLevelUse& use : levels.levels) {
        CCoverageLevel& level = result.levels.emplace_back();
        level.file = use.file;
        level.name = use.name;
    }
    try {
        mapping.ReadFolder(result.packFolder);
        const std::size_t pageCount = levels.pages.size();
        for (std::size_t done = 0; !levels.pages.empty(); ++done) {
            if (ui.IsCancelled()) {
                return EndCancelled(ui);
            }
            ui.ReportProgress("Reading pack images", done, pageCount);
            const auto node = levels.pages.extract(levels.pages.begin());
            CPageUse& use = node.mapped();
            CCoveragePage page;
            page.key = node.key();
            std::string root;
            mapping.GetPagePaths(page.key, root, page.folder);
            if (!use.pixels.empty()) {
                page.pixels = std::move(use.pixels);
            } else if (!ReadPagePixels(levels.levels[use.level].file, use.tile, use.tileHash, page,
                                       ui)) {
                return OperationStatus::Failed;
            }
            page.palette = levels.palettes[use.palette];
            // The page's rectangles are those of every level that uses it, each once.
            CBoxList boxes;
            for (const std::size_t user : use.users) {
                const CLevelUse& level = levels.levels[user];
                const CBoxList& used = level.pages.at(page.key);
                boxes.insert(boxes.end(), used.begin(), used.end());
                if (page.levels.empty() || page.levels.back() != level.name) {
                    page.levels.push_back(level.name);
                }
            }
            SettleBoxes(boxes);
            page.rects.reserve(boxes.size());
            for (const CBox& box : boxes) {
                page.rects.push_back({box, CoverageStatus::Missing, 0, ""});
            }
            const std::vector<CTexEntry> entries = mapping.FindTextures(page.key);
            RatePage(page, entries, result.problems);
            page.supplied.reserve(entries.size());
            for (const CTexEntry& entry : entries) {
                page.supplied.push_back({entry.box, entry.path});
                if (keepPages) {
                    result.packFiles.push_back(entry.path);
                }
            }
            AddCounts(page.counts, result.total);
            AddLevelPages(page, done, keepPages, levels.levels, result);
            result.pages.push_back(std::move(page));

            std::map<std::string, CImageRead> read = mapping.TakeImages();
            CheckNewLinks(mapping, read, looked, broken, result);
            const std::size_t index = result.pages.size() - 1;
            const std::vector<std::shared_ptr<const CPackImage>> images =
                CheckPageImages(index, read, broken, earlier, compare, keepPages, result);
            if (sink != nullptr) {
                if (!sink->TakePage(result.pages[index], images)) {
                    return OperationStatus::Failed;
                }
                if (!keepPages) {
                    result.pages.pop_back();
                } else if (!sink->KeepsPagePixels()) {
                    result.pages[index].pixels = std::vector<std::uint8_t>();
                }
            }
        }
        ui.ReportProgress("Reading pack images", pageCount, pageCount);
    } catch (const CInvalidMappingError& error) {
        ui.ShowMessage(error.what(), MessageKind::Failure);
        return OperationStatus::Failed;
    }

    if (keepPages) {
        for (const auto& link : mapping.Links()) {
            result.packFiles.push_back(link.first);
        }
    }
    for (const auto& [key, folder] : mapping.MappedFolders()) {
        if (!GetFileSystem().IsFolder(folder)) {
            result.problems.push_back({ProblemKind::MissingFolder, folder,
                                       "the folder of mapping entry " + key + " does not exist"});
        }
    }
    std::sort(result.problems.begin(), result.problems.end());
    result.links = mapping.Links();
    const std::map<std::string, std::string> faults = ImageFaults(result);
    if (!faults.empty()) {
        for (CCoveragePage& page : result.pages) {
            MarkFaultyRects(page, faults);
        }
    }
    return OperationStatus::Succeeded;
}

}  // namespace

const char* CoverageStatusName(CoverageStatus status) {
    switch (status) {
        case CoverageStatus::Supplied:
            return "supplied";
        case CoverageStatus::Partly:
            return "partly";
        case CoverageStatus::Missing:
            break;
    }
    return "missing";
}

const char* ProblemKindName(ProblemKind kind) {
    switch (kind) {
        case ProblemKind::UnreadableImage:
            return "Unreadable image";
        case ProblemKind::ImageSize:
            return "Image size";
        case ProblemKind::BrokenLink:
            return "Link to nothing";
        case ProblemKind::MissingFolder:
            return "Missing folder";
        case ProblemKind::Repeat:
            return "Supplied more than once";
        case ProblemKind::Unlike:
            return "Unlike image";
        case ProblemKind::UnusedRectangle:
            break;
    }
    return "Not used";
}

bool IsFault(ProblemKind kind) {
    return kind != ProblemKind::UnusedRectangle;
}

std::size_t CCoverageResult::FaultCount() const {
    return static_cast<std::size_t>(
        std::count_if(problems.begin(), problems.end(),
                      [](const CCoverageProblem& problem) { return IsFault(problem.kind); }));
}

int CCoverageCounts::RectanglePercent() const {
    const std::int64_t all = Rectangles();
    return all == 0 ? 100 : static_cast<int>(supplied * 100 / all);
}

int CCoverageCounts::PixelPercent() const {
    return usedPixels == 0 ? 100 : static_cast<int>(suppliedPixels * 100 / usedPixels);
}

bool CCoverageProblem::operator<(const CCoverageProblem& o) const {
    return std::tie(kind, file, detail) < std::tie(o.kind, o.file, o.detail);
}

OperationStatus ComputeCoverage(const std::string& packFolder,
                                const std::vector<std::string>& levelFiles, CUserInteraction& ui,
                                CCoverageResult& result, CCoveragePageSink* sink) {
    result = CCoverageResult();
    result.packFolder = packFolder;
    std::vector<CFolderEntry> packEntries;
    if (!ListInputFolder(packFolder, "Texture pack folder", ui, packEntries)) {
        return OperationStatus::Failed;
    }

    CLevelsRead levels;
    for (std::size_t i = 0; i < levelFiles.size(); ++i) {
        if (ui.IsCancelled()) {
            return EndCancelled(ui);
        }
        ui.ReportProgress("Reading levels", i, levelFiles.size());
        // A level given again, under its own name or another (a link, another spelling of
        // the path), is one level: counted once, the later names left out.
        const auto same =
            std::find_if(levels.levels.begin(), levels.levels.end(), [&](const CLevelUse& use) {
                return GetFileSystem().IsSameFile(use.file, levelFiles[i]);
            });
        if (same != levels.levels.end()) {
            result.duplicates.push_back({levelFiles[i], same->file});
            continue;
        }
        CPHDFile level;
        CLevelFailureUi levelUi(ui, levelFiles[i]);
        if (!level.Load(levelFiles[i], levelUi)) {
            return OperationStatus::Failed;
        }
        levels.levels.push_back({levelFiles[i], LevelName(levelFiles[i]), {}});
        CollectLevel(level, levels.levels.size() - 1, levels);
    }
    ui.ReportProgress("Reading levels", levelFiles.size(), levelFiles.size());
    levels.Settle();
    return EvaluatePack(levels, CEarlierRun(), sink, ui, result);
}

OperationStatus RefreshCoverage(CCoverageResult& result,
                                const std::set<std::string>& changedFolders, CUserInteraction& ui) {
    std::vector<CFolderEntry> packEntries;
    if (!ListInputFolder(result.packFolder, "Texture pack folder", ui, packEntries)) {
        return OperationStatus::Failed;
    }
    const CEarlierRun earlier(result, changedFolders);
    CLevelsRead levels;
    for (const CCoveragePage& page : result.pages) {
        CPageUse& use = levels.pages[page.key];
        use.pixels = page.pixels;
        use.palette = levels.palettes.size();
        levels.palettes.push_back(page.palette);
    }
    for (const CCoverageLevel& level : result.levels) {
        CLevelUse use{level.file, level.name, {}};
        for (const CLevelPage& levelPage : level.pages) {
            const CCoveragePage& page = result.pages[levelPage.page];
            levels.pages[page.key].users.push_back(levels.levels.size());
            CBoxList& boxes = use.pages[page.key];
            for (const std::size_t rect : levelPage.rects) {
                boxes.push_back(page.rects[rect].box);
            }
        }
        levels.levels.push_back(std::move(use));
    }
    levels.Settle();
    CCoverageResult fresh;
    fresh.packFolder = result.packFolder;
    fresh.duplicates = result.duplicates;
    const OperationStatus status = EvaluatePack(levels, earlier, nullptr, ui, fresh);
    if (status == OperationStatus::Succeeded) {
        result = std::move(fresh);
    }
    return status;
}

std::vector<std::string> CoverageFolders(const CCoverageResult& result) {
    std::set<std::string> folders{result.packFolder};
    for (const CCoveragePage& page : result.pages) {
        if (GetFileSystem().IsFolder(page.folder)) {
            folders.insert(page.folder);
        }
        for (const CPackRect& packRect : page.supplied) {
            folders.insert(ParentFolder(packRect.path));
        }
    }
    folders.erase(std::string());
    return {folders.begin(), folders.end()};
}

std::map<std::string, std::string> ImageFaults(const CCoverageResult& result) {
    std::map<std::string, std::string> faults;
    for (const CCoverageProblem& problem : result.problems) {
        std::string path = problem.file;
        if (problem.kind == ProblemKind::BrokenLink) {
            // The pack model gives the link's target as the file that supplies the rectangle.
            const auto link = result.links.find(problem.file);
            if (link == result.links.end()) {
                continue;
            }
            path = link->second;
        } else if (problem.kind != ProblemKind::UnreadableImage &&
                   problem.kind != ProblemKind::ImageSize) {
            continue;
        }
        faults.emplace(path, std::string(ProblemKindName(problem.kind)) + ": " + problem.file +
                                 ": " + problem.detail);
    }
    return faults;
}

void MarkFaultyRects(CCoveragePage& page, const std::map<std::string, std::string>& faults) {
    if (faults.empty()) {
        return;
    }
    for (CUsedRect& rect : page.rects) {
        for (const CPackRect& packRect : page.supplied) {
            const auto fault = faults.find(packRect.path);
            if (fault != faults.end() && rect.box.Overlaps(packRect.box)) {
                rect.problem = fault->second;
                break;
            }
        }
    }
}

}  // namespace ostrake
