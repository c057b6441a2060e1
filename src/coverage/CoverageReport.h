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

// The page at scale times its size as 0xRRGGBB pixels (top row first), with every used rectangle
// outlined in the colour of its status, or of a problem when it has one (the window's picture; the
// HTML report lays the outlines over the page's own PNG instead).
std::vector<std::uint32_t> CoveragePicture(const CCoveragePage& page, int scale);

// The outline colour of a status, 0xRRGGBB: green, amber, red.
std::uint32_t CoverageStatusColour(CoverageStatus status);
// The outline colour of a rectangle that a faulty pack file supplies (CUsedRect::problem),
// drawn over its status colour: magenta.
inline constexpr std::uint32_t kCoverageProblemColour = 0xD020D0;

// The HTML report's path for a text report's: the same name with ".html" for its extension.
std::string CoverageHtmlPath(const std::string& textPath);

// The folder of the HTML report's pictures: its path without the extension, + "_files".
std::string CoverageFilesFolder(const std::string& htmlPath);

// Writes the text report to path as a replacement file (CR LF line ends). False when it could
// not be written completely (any earlier file then stays).
bool WriteCoverageText(const CCoverageResult& result, const std::string& path);

// Writes the HTML report to htmlPath and every page as an indexed PNG (its own pixels and
// palette) into CoverageFilesFolder(), which is made when missing. False, with failedPath set, at
// the first file or folder that could not be written.
bool WriteCoverageHtml(const CCoverageResult& result, const std::string& htmlPath,
                       std::string& failedPath);

}  // namespace ostrake
