// The coverage reports: a text report (CR LF lines, the same bytes for the same input) and a
// static HTML report with a PNG picture of every used page, readable from disk without network
// or script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "coverage/Coverage.h"
#include "coverage/Preview.h"
#include "platform/FileSystem.h"

namespace ostrake {

// "Pack supplies 812 of 943 rectangles (86%) used by 2 levels", and "; 1 level file given again
// left out" when a level was given more than once.
std::string CoverageTotalLine(const CCoverageResult& result);

// The result message of a run: the total line followed by the counts still to see to,
// "...; 31 partly, 100 missing, 2 problems".
std::string CoverageResultText(const CCoverageResult& result);

// The whole text report, with "\n" line ends.
std::string CoverageText(const CCoverageResult& result);

// The page at scale times its size as 0xRRGGBB pixels (top row first), with every used rectangle
// outlined in the colour of its status, or of a problem when it has one, and every unlike pack
// image in kUnlikeColour (the window's picture; the HTML report lays the outlines over PNG
// pictures instead). With withPack, the picture shows the page with the pack (ComposePreview of
// the page, its images read again) resampled to that size, else the page's own pixels.
std::vector<std::uint32_t> CoveragePicture(const CCoveragePage& page, int scale,
                                           bool withPack = false);

// The outline colour of a status, 0xRRGGBB: green, amber, red.
std::uint32_t CoverageStatusColour(CoverageStatus status);
// The outline colour of a rectangle that a faulty pack file supplies (CUsedRect::problem),
// drawn over its status colour: magenta.
inline constexpr std::uint32_t kCoverageProblemColour = 0xD020D0;

// The outline colour of a pack image that looks unlike what it replaces: blue.
constexpr std::uint32_t kUnlikeColour = 0x2080FF;

// The HTML report's path for a text report's: the same name with ".html" for its extension.
std::string CoverageHtmlPath(const std::string& textPath);

// The folder of the HTML report's pictures: its path without the extension, + "_files".
std::string CoverageFilesFolder(const std::string& htmlPath);

// The files of one coverage run: the text report, the HTML report and its pictures folder (both
// empty when the text goes to a device, which takes the text alone).
struct CCoverageOutputs {
    std::string text;
    std::string html;
    std::string pictures;
};

// The outputs for a text report at textPath and the HTML report at htmlFile ("" for
// CoverageHtmlPath of the text report's).
CCoverageOutputs CoverageOutputs(const std::string& textPath, const std::string& htmlFile);

// Looks at every output before anything is written: "" when they can be written; otherwise
// the failure to show (a report that is a folder or a symbolic link, the text and HTML reports
// that are one file, a pictures folder that is a link or no folder).
std::string CheckCoverageOutputs(const CCoverageOutputs& outputs);

class CReplacementFile;

// Writes the reports of one run as one result, in three steps: Begin, every page while the pages
// are worked through, and Finish with the result. The pages' pictures wait in a hidden folder in
// the pictures folder, and what the reports say of each page in a hidden file there (in memory
// when there is no HTML report), so that a run holds no page it is done with; the text and the
// HTML stay pending until Finish, which puts the pictures in place first, then the HTML and the
// text last: a failure anywhere leaves the earlier reports as they were (pictures already put in
// place stay new), and a run that does not finish leaves nothing (a pictures folder it made
// goes again).
class CCoverageReportWriter {
public:
    explicit CCoverageReportWriter(CCoverageOutputs outputs);
    ~CCoverageReportWriter();
    CCoverageReportWriter(const CCoverageReportWriter&) = delete;
    CCoverageReportWriter& operator=(const CCoverageReportWriter&) = delete;

    // Begins both reports and makes the pictures folder when it is missing. "" or the failure
    // to show, naming the file.
    std::string Begin();

    // The next page in the result's order: what the reports say of it, and its pictures: the
    // page as an indexed PNG of its own pixels and palette, the page with the pack (when the
    // pack supplies a rectangle of it) and every unlike image reduced to its rectangle's size,
    // these numbered across the pages. imageOf gives the pixels of the image of page.supplied[i]
    // (null when it cannot be read). "" or the failure to show, naming the file.
    std::string WritePage(const CCoveragePage& page, const CPackImageSource& imageOf);

    // Writes the reports of result, whose pages have all been through WritePage (result.pages
    // itself may hold them or not), and puts them in place (CR LF line ends in the text). The
    // rectangles that faulty files supply are marked from result's problems. "" when all is
    // written; otherwise the failure to show, and the text report (and, unless only its own
    // name failed, the HTML report) stays as it was.
    std::string Finish(const CCoverageResult& result);

private:
    // Puts bytes, a picture's file (or encoded, why it has none), at name in the pictures
    // folder: nothing when the file there holds them already, else written in the hidden
    // folder, from which PublishPictures moves it. "" or the failure to show.
    std::string PutPicture(const std::string& name, const CFileResult& encoded,
                           const std::string& bytes);
    // Puts every picture in place. "" or the failure to show.
    std::string PublishPictures();
    // Writes what the spool holds in memory to its file, when it has one. "" or the failure.
    std::string FlushSpool();
    // Reads the spooled pages back one after the other into page, calling take for each. ""
    // or the failure to show.
    std::string ReadSpool(const std::function<void(CCoveragePage&)>& take);

    CCoverageOutputs m_outputs;
    std::string m_staging;        // the hidden folder of the pictures not yet in place
    bool m_madePictures = false;  // Begin made the pictures folder
    bool m_published = false;     // PublishPictures has begun
    std::string m_spoolPath;      // the hidden file of the pages, "" for none
    std::unique_ptr<CWriteFile> m_spool;
    std::string m_spooled;    // pages not yet in the spool's file
    std::size_t m_pages = 0;  // pages written so far
    std::unique_ptr<CReplacementFile> m_text;
    std::unique_ptr<CReplacementFile> m_html;
    std::size_t m_unlike = 0;   // unlike images written so far
    CPreviewPicture m_picture;  // of each page in turn
};

}  // namespace ostrake
