// The coverage reports: a text report (CR LF lines, the same bytes for the same input) and a
// static HTML report with a PNG picture of every used page, readable from disk without network
// or script.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coverage/Coverage.h"

namespace ostrake {

// "Pack supplies 812 of 943 rectangles (86%) used by 2 levels", and "; 1 level file given again
// left out" when a level was given more than once.
std::string CoverageTotalLine(const CCoverageResult& result);

// The result message of a run: the total line followed by the counts still to see to,
// "...; 31 partly, 100 missing, 2 problems".
std::string CoverageResultText(const CCoverageResult& result);

// The whole text report, with "\n" line ends.
std::string CoverageText(const CCoverageResult& result);

struct CPreviewPicture;

// The page at scale times its size as 0xRRGGBB pixels (top row first), with every used rectangle
// outlined in the colour of its status, or of a problem when it has one, and every unlike pack
// image in kUnlikeColour (the window's picture; the HTML report lays the outlines over PNG
// pictures instead). With withPack, the picture shows it (ComposePreview of the page) resampled
// to that size, else the page's own pixels.
std::vector<std::uint32_t> CoveragePicture(const CCoveragePage& page, int scale,
                                           const CPreviewPicture* withPack = nullptr);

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

// Writes the reports as one result: the text and the HTML complete first, then every page as an
// indexed PNG (its own pixels and palette) in the pictures folder (made when missing), then the
// HTML takes its name, the text last (CR LF line ends). "" when all is written; otherwise the
// failure to show, naming the file, and the text report (and, unless only its own name failed,
// the HTML report) stays as it was.
std::string WriteCoverageReports(const CCoverageResult& result, const CCoverageOutputs& outputs);

}  // namespace ostrake
