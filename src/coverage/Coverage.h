// The coverage of levels by a texture pack: which rectangles of which pages the levels use (as
// a capture of each level alone into an empty folder would leave them), which of them the pack
// supplies, and what is wrong in the pack's files for those pages.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "box/Box.h"
#include "interaction/UserInteraction.h"

namespace ostrake {

enum class CoverageStatus {
    Supplied,  // a rectangle the pack supplies for the page equals or contains it
    Partly,    // pack rectangles overlap it, none contains it
    Missing,   // no pack rectangle overlaps it
};

// "supplied", "partly", "missing".
const char* CoverageStatusName(CoverageStatus status);

struct CCoverageCounts {
    std::int64_t supplied = 0;
    std::int64_t partly = 0;
    std::int64_t missing = 0;
    std::int64_t usedPixels = 0;      // the areas of the used rectangles added up
    std::int64_t suppliedPixels = 0;  // of those, the pixels some pack rectangle covers

    std::int64_t Rectangles() const { return supplied + partly + missing; }
    // Supplied rectangles in whole percent of all, rounded down (100 when none is used).
    int RectanglePercent() const;
    // Supplied pixels in whole percent of the used ones, rounded down (100 when none is used).
    int PixelPercent() const;
};

// One used rectangle of a page and how the pack supplies it.
struct CUsedRect {
    CBox box;
    CoverageStatus status = CoverageStatus::Missing;
    std::int64_t suppliedPixels = 0;
    // What is wrong with a pack file that supplies it, with the file ("Unreadable image: FILE:
    // no reader can read it"); empty when nothing is.
    std::string problem;
};

// One rectangle the pack supplies for a used page, as the lookup found it, and how its image
// compares with the page's own pixels there.
struct CPackRect {
    CBox box;
    std::string path;      // the image, links followed
    double likeness = -1;  // 0..1 (MeasureLikeness); -1 when not compared (no readable image)
    bool unlike = false;   // below kUnlikeThreshold
    // When it was compared: its image is at the rectangle's own size and shows exactly the
    // page's pixels there (transparent ones as the page shows them).
    bool samePixels = false;

    bool Compared() const { return likeness >= 0; }
};

// A page that at least one level uses; its rectangles are those of every level, each once.
struct CCoveragePage {
    static constexpr int kSize = 256;

    std::string key;
    std::string folder;                        // its page folder in the pack, found or not
    std::vector<std::uint8_t> pixels;          // kSize x kSize palette indices, top row first
    std::array<std::uint32_t, 256> palette{};  // of the first level that uses it, 0xRRGGBB
    std::vector<CUsedRect> rects;              // ascending by box
    std::vector<CPackRect> supplied;           // the pack's rectangles, in the lookup's order
    std::vector<std::string> levels;           // names of the levels that use it, in level order
    CCoverageCounts counts;

    // "KEY\(x0--x1)(y0--y1)", the entry name of one of its rectangles.
    std::string EntryName(const CBox& box) const {
        std::string name;
        AppendEntryName(name, box);
        return name;
    }
    // The same appended to text.
    void AppendEntryName(std::string& text, const CBox& box) const {
        text.append(key).append(1, '\\');
        box.AppendText(text);
    }
};

// One page as one level uses it: indices into the page's rectangles.
struct CLevelPage {
    std::size_t page = 0;  // index into CCoverageResult::pages (when the run kept them)
    std::vector<std::size_t> rects;
    CCoverageCounts counts;
};

struct CCoverageLevel {
    std::string file;               // as given
    std::string name;               // the file name before its first "."
    std::vector<CLevelPage> pages;  // ascending by key
    CCoverageCounts counts;
};

enum class ProblemKind {
    UnreadableImage,  // no reader can read the image file
    ImageSize,        // the image is not the rectangle's size times one whole factor
    BrokenLink,       // the target of a link file does not exist
    MissingFolder,    // the folder of a mapping entry does not exist
    Repeat,           // a rectangle the pack supplies more than once
    UnusedRectangle,  // information: a pack rectangle of a used page that no level uses
    Unlike,           // the image looks unlike the page's pixels it replaces
};

// "Unreadable image", "Image size", ...
const char* ProblemKindName(ProblemKind kind);

// True for the kinds that are something to fix (all but UnusedRectangle, which informs).
bool IsFault(ProblemKind kind);

struct CCoverageProblem {
    ProblemKind kind = ProblemKind::UnreadableImage;
    std::string file;    // the file or folder it concerns
    std::string detail;  // what is wrong, without the file

    bool operator<(const CCoverageProblem& o) const;
};

// A level file given again, left out of the coverage.
struct CDuplicateLevel {
    std::string file;   // as given
    std::string first;  // the file given before that is the same file
};

// What was read of one image file.
struct CImageFacts {
    bool readable = false;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

struct CCoverageResult {
    std::string packFolder;
    std::vector<CCoverageLevel> levels;       // in the order given, each file once
    std::vector<CDuplicateLevel> duplicates;  // in the order given
    std::vector<CCoveragePage> pages;         // ascending by key
    std::vector<CCoverageProblem> problems;   // sorted
    CCoverageCounts total;               // over the pages: a rectangle of two levels counts once
    std::vector<std::string> packFiles;  // the texture and link files found for the pages
    std::map<std::string, std::string> links;   // every link file followed -> its image
    std::map<std::string, CImageFacts> images;  // every image looked at, by path

    // The problems that are something to fix (IsFault).
    std::size_t FaultCount() const;
};

class CPackImage;

// Takes the pages of a coverage run with the pixels of their pack images as the run reads them,
// so that whatever else needs those pixels does not decode the images again.
class CCoveragePageSink {
public:
    virtual ~CCoveragePageSink() = default;

    // Called for every page of the result in their order, as soon as every image that supplies
    // one of its rectangles has been read and compared (the page's likeness figures are set
    // unless the sink does not want them; its problems and faulty rectangles are not yet; the
    // result's packFiles are complete only when the run ends).
    // images[i] holds the image of page.supplied[i] as read (CPackImage), null when it could not
    // be read. The images are dropped after the call unless kept. False stops the run, which
    // then ends Failed: the sink shows why.
    virtual bool TakePage(const CCoveragePage& page,
                          const std::vector<std::shared_ptr<const CPackImage>>& images) = 0;

    // False when the sink has no use for likeness: the run then compares no image (every
    // likeness stays -1, no image is unlike) and spares the reductions and comparisons.
    virtual bool WantsLikeness() const { return true; }

    // False when nothing needs a page's pixels once the sink has taken the page: the run then
    // drops them (CCoveragePage::pixels left empty), so that a run holds the pixels of the
    // pages in progress only. Such a result can be neither drawn nor refreshed.
    virtual bool KeepsPagePixels() const { return true; }

    // False when the sink keeps what it needs of every page itself: the run then drops each
    // page once taken, so that its memory does not grow with the pages. The result then holds
    // no pages, packFiles, nor facts of readable images; its levels' pages hold their counts but
    // no rectangles; problems, links and every count are complete.
    virtual bool KeepsPages() const { return true; }
};

// Reads the levels and looks every page they use up in the pack at packFolder, listing each
// pack folder once and looking each page up once. A level file given more than once (the same
// file by any name) is read and counted once, the others listed in duplicates. Images are read only
// when they supply a rectangle of a used page; mapping entries are checked for every page the pack
// maps. Succeeded with result filled; Failed after a failure message (a pack folder that does not
// exist or cannot be listed, a level that cannot be read, an invalid mapping file, or a sink that
// stopped the run); Cancelled after "Cancelled" when ui asks to stop. The pages are looked up and
// their images read page after page, each texture file opened once (an image that supplies
// several pages is read again for each). With a sink, it gets every page as soon as its images
// are read: the pixels held are those of the page being read, not of every page.
OperationStatus ComputeCoverage(const std::string& packFolder,
                                const std::vector<std::string>& levelFiles, CUserInteraction& ui,
                                CCoverageResult& result, CCoveragePageSink* sink = nullptr);

// Works result out again after the files in changedFolders changed: the levels are not read
// again (their pages and rectangles are kept), the pack is looked up again, and images are read
// again only when they lie in a changed folder or supply a rectangle they did not supply before;
// the others keep their size and likeness. Statuses as ComputeCoverage; on Failed or Cancelled
// result is left as it was.
OperationStatus RefreshCoverage(CCoverageResult& result,
                                const std::set<std::string>& changedFolders, CUserInteraction& ui);

// The first fault of every pack image that has one (an unreadable image, one of a wrong size, a
// link to nothing), by the image's path as the pack model gives it: "Image size: FILE: ...".
std::map<std::string, std::string> ImageFaults(const CCoverageResult& result);

// Gives every used rectangle of page that an image of faults supplies that image's fault
// (CUsedRect::problem).
void MarkFaultyRects(CCoveragePage& page, const std::map<std::string, std::string>& faults);

// The folders whose changes can change result: the pack folder, every page folder that exists
// and the folder of every image of the pack's rectangles, ascending.
std::vector<std::string> CoverageFolders(const CCoverageResult& result);

}  // namespace ostrake
