#include "coverage/CoverageReport.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>

#include "coverage/Preview.h"
#include "image/Image.h"
#include "image/PngWriter.h"
#include "interaction/OperationSupport.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"
#include "platform/ReplacementFile.h"
#include "platform/TemporaryFiles.h"
#include "platform/Text.h"

namespace ostrake {
namespace {

// Pixels of the page per pixel of an HTML picture.
constexpr int kPictureScale = 2;
// The line inside every outline, so that it stands out from bright textures as from dark ones.
constexpr std::uint32_t kOutlineShadow = 0x202020;

// "943 rectangles: 812 supplied, 31 partly, 100 missing; 88% of used pixels supplied".
std::string CountsText(const CCoverageCounts& counts) {
    return CountText(counts.Rectangles(), "rectangle", "rectangles") + ": " +
           std::to_string(counts.supplied) + " supplied, " + std::to_string(counts.partly) +
           " partly, " + std::to_string(counts.missing) + " missing; " +
           std::to_string(counts.PixelPercent()) + "% of used pixels supplied";
}

// "Left out LEVEL2.PHD: the same file as LEVEL1.PHD, counted once".
std::string DuplicateText(const CDuplicateLevel& duplicate) {
    return "Left out " + duplicate.file + ": the same file as " + duplicate.first +
           ", counted once";
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

// Appends value in decimal: without the string std::to_string makes of it.
void AppendNumber(std::string& out, std::int64_t value) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Appends text to out with the characters HTML gives a meaning written as references.
void AppendEscaped(std::string& out, std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* reference = nullptr;
        switch (text[i]) {
            case '&':
                reference = "&amp;";
                break;
            case '<':
                reference = "&lt;";
                break;
            case '>':
                reference = "&gt;";
                break;
            case '"':
                reference = "&quot;";
                break;
            case '\'':
                reference = "&#39;";
                break;
            default:
                continue;
        }
        out.append(text, start, i - start).append(reference);
        start = i + 1;
    }
    out.append(text, start);
}

std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    AppendEscaped(out, text);
    return out;
}

// A file name as it stands in a relative URL: every byte but unreserved ones percent-encoded,
// so that "#", "?", "%", spaces and non-ASCII names all lead to the file.
std::string UrlName(const std::string& name) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                                (c >= 'a' && c <= 'z') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 0xF];
        }
    }
    return out;
}

// Escaped text in which every word holding "--" (an entry or file name such as
// "KEY\\(192--224)(0--32)") is kept on one line: browsers would break it after a hyphen.
std::string EscapeKeepingNames(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        const std::string word = Escape(text.substr(start, end - start));
        out += word.find("--") == std::string::npos ? word
                                                    : "<span class=\"name\">" + word + "</span>";
        if (end < text.size()) {
            out += ' ';
        }
        start = end + 1;
    }
    return out;
}

std::string Hex(std::uint32_t rgb) {
    static const char digits[] = "0123456789abcdef";
    std::string text = "#";
    for (int shift = 20; shift >= 0; shift -= 4) {
        text += digits[(rgb >> shift) & 0xF];
    }
    return text;
}

std::string FileName(const std::string& path) {
    const std::size_t slash = path.rfind(kPathSeparator);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string PictureName(const CCoveragePage& page) {
    return page.key + ".png";
}

// The page with the pack, for pages the pack supplies something of.
std::string PackPictureName(const CCoveragePage& page) {
    return page.key + "-pack.png";
}

bool HasPackPicture(const CCoveragePage& page) {
    return std::any_of(page.rects.begin(), page.rects.end(), [](const CUsedRect& rect) {
        return rect.status == CoverageStatus::Supplied;
    });
}

// The n-th unlike image of the report, reduced to its rectangle's size.
std::string UnlikePictureName(std::size_t n) {
    return "unlike-" + std::to_string(n) + ".png";
}

const CoverageStatus kStatuses[] = {CoverageStatus::Supplied, CoverageStatus::Partly,
                                    CoverageStatus::Missing};

// The outline colour of each status, for the rectangles over the pictures.
std::string OutlineStyles() {
    std::string css;
    for (const CoverageStatus status : kStatuses) {
        css += std::string("span.r.") + CoverageStatusName(status) +
               " { border-color: " + Hex(CoverageStatusColour(status)) + "; }\n";
    }
    css += "span.r.unlike { border-color: " + Hex(kUnlikeColour) + "; z-index: 2; }\n";
    return css + "span.r.problem { border-color: " + Hex(kCoverageProblemColour) +
           "; z-index: 1; }\n";
}

std::string CountCells(const CCoverageCounts& counts) {
    return "<td>" + std::to_string(counts.Rectangles()) + "</td><td class=\"supplied\">" +
           std::to_string(counts.supplied) + "</td><td class=\"partly\">" +
           std::to_string(counts.partly) + "</td><td class=\"missing\">" +
           std::to_string(counts.missing) + "</td><td>" +
           std::to_string(counts.RectanglePercent()) + "%</td><td>" +
           std::to_string(counts.PixelPercent()) + "%</td>";
}

std::string CountAttributes(const CCoverageCounts& counts) {
    return " data-supplied=\"" + std::to_string(counts.supplied) + "\" data-partly=\"" +
           std::to_string(counts.partly) + "\" data-missing=\"" + std::to_string(counts.missing) +
           "\"";
}

std::string EntryList(const CCoveragePage& page, CoverageStatus status, const std::string& title) {
    std::string items;
    for (const CUsedRect& rect : page.rects) {
        if (rect.status == status) {
            items += "<li><code>" + Escape(page.EntryName(rect.box)) + "</code></li>\n";
        }
    }
    if (items.empty()) {
        return "";
    }
    return "<h4>" + title + "</h4>\n<ul class=\"entries\">\n" + items + "</ul>\n";
}

// The outlines laid over a page's pictures: every used rectangle, the missing ones last so that
// they are never hidden, and the unlike images over all.
std::string OutlineSpans(const CCoveragePage& page) {
    // Appended piece by piece: a page has hundreds of rectangles.
    std::string html;
    std::string title;
    auto span = [&html, &title](const CBox& box, std::string_view cls, std::string_view more) {
        html += "<span class=\"r ";
        html += cls;
        html += more;
        html += "\" style=\"left: ";
        AppendNumber(html, std::int64_t{box.m_x0} * kPictureScale);
        html += "px; top: ";
        AppendNumber(html, std::int64_t{box.m_y0} * kPictureScale);
        html += "px; width: ";
        AppendNumber(html, box.Width() * kPictureScale);
        html += "px; height: ";
        AppendNumber(html, box.Height() * kPictureScale);
        html += "px\" title=\"";
        AppendEscaped(html, title);
        html += "\"></span>\n";
    };
    for (const CoverageStatus status : kStatuses) {
        for (const CUsedRect& rect : page.rects) {
            if (rect.status == status) {
                title.clear();
                page.AppendEntryName(title, rect.box);
                title.append(1, ' ').append(CoverageStatusName(status));
                if (!rect.problem.empty()) {
                    title.append("; ").append(rect.problem);
                }
                span(rect.box, CoverageStatusName(status), rect.problem.empty() ? "" : " problem");
            }
        }
    }
    for (const CPackRect& packRect : page.supplied) {
        if (packRect.unlike) {
            title = page.EntryName(packRect.box) + " looks unlike what it replaces (likeness " +
                    LikenessText(packRect.likeness) + "): " + packRect.path;
            span(packRect.box, "unlike", "");
        }
    }
    return html;
}

// A picture of the page (the page's own, or with the pack) with its outlines (OutlineSpans).
void AppendOutlinedPicture(std::string& html, const std::string& source, const std::string& alt,
                           bool smooth, const std::string& spans) {
    const std::string size = std::to_string(CCoveragePage::kSize * kPictureScale);
    html += "<div class=\"pic\"><img src=\"" + Escape(source) + "\" width=\"" + size +
            "\" height=\"" + size + "\"" + (smooth ? " class=\"smooth\"" : "") + " alt=\"" +
            Escape(alt) + "\"/>\n";
    html += spans;
    html += "</div>\n";
}

// The rows of the page's unlike images in the table of them: entry name, likeness, file, and the
// page's pixels beside the image reduced to the rectangle's size (both at the pictures' scale).
// n numbers the unlike images across the pages.
void AppendUnlikeRows(std::string& rows, const CCoveragePage& page, std::size_t& n,
                      const std::string& filesFolderName) {
    for (const CPackRect& packRect : page.supplied) {
        if (!packRect.unlike) {
            continue;
        }
        const CBox& box = packRect.box;
        const std::string width = std::to_string(box.Width() * kPictureScale) + "px";
        const std::string height = std::to_string(box.Height() * kPictureScale) + "px";
        const int pageSize = CCoveragePage::kSize * kPictureScale;
        rows += "<tr><td><code>" + Escape(page.EntryName(box)) + "</code></td><td>" +
                LikenessText(packRect.likeness) +
                "</td><td><span class=\"crop\" style=\"width: " + width + "; height: " + height +
                "; background-image: url(&quot;" +
                Escape(UrlName(filesFolderName) + "/" + UrlName(PictureName(page))) +
                "&quot;); background-size: " + std::to_string(pageSize) + "px " +
                std::to_string(pageSize) +
                "px; background-position: " + std::to_string(-box.m_x0 * kPictureScale) + "px " +
                std::to_string(-box.m_y0 * kPictureScale) + "px\"></span> <img src=\"" +
                Escape(UrlName(filesFolderName) + "/" + UrlName(UnlikePictureName(n))) +
                "\" width=\"" + std::to_string(box.Width() * kPictureScale) + "\" height=\"" +
                std::to_string(box.Height() * kPictureScale) + "\" alt=\"" + Escape(packRect.path) +
                "\"/></td><td><code>" + Escape(packRect.path) + "</code></td></tr>\n";
        ++n;
    }
}

// The table of the unlike images of every page, of the rows AppendUnlikeRows made.
std::string UnlikeTable(const std::string& rows) {
    if (rows.empty()) {
        return "";
    }
    return "<h2>Unlike images</h2>\n<p>Pack images that look unlike the pixels they replace "
           "(likeness below " +
           LikenessText(kUnlikeThreshold) +
           "): the page's own pixels, then the image reduced to the rectangle's size.</p>\n"
           "<table class=\"unlike\">\n<thead><tr><th>Entry</th><th>Likeness</th><th>Page / "
           "pack</th><th>File</th></tr></thead>\n<tbody>\n" +
           rows + "</tbody>\n</table>\n";
}

// The HTML report before its pages: title, levels, legend.
std::string HtmlHead(const CCoverageResult& result, std::size_t pageCount) {
    const std::string title = "Coverage of " + result.packFolder;
    std::string html =
        "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
        "<meta charset=\"utf-8\"/>\n<title>" +
        Escape(title) +
        "</title>\n<style>\n"
        "body { font-family: sans-serif; margin: 1.5em; color: #222; }\n"
        "table { border-collapse: collapse; margin-bottom: 1em; }\n"
        "th, td { border: 1px solid #bbb; padding: 0.2em 0.6em; text-align: right; }\n"
        "th:first-child, td:first-child { text-align: left; }\n"
        "tr.total td { font-weight: bold; }\n"
        "td.supplied { color: #1e7b2e; } td.partly { color: #a66a00; } td.missing { color: "
        "#b01c1c; }\n"
        ".swatch { display: inline-block; width: 1em; height: 1em; border: 3px solid; "
        "vertical-align: middle; margin-right: 0.3em; }\n"
        ".legend span.item { margin-right: 1.5em; }\n"
        ".page { border-top: 1px solid #ccc; padding-top: 0.5em; margin-top: 1em; }\n"
        ".pics { display: flex; flex-wrap: wrap; gap: 1.5em; }\n"
        "figure { margin: 0; } figcaption { font-weight: bold; margin-bottom: 0.3em; }\n"
        ".pic { position: relative; width: 512px; height: 512px; outline: 1px solid #888; }\n"
        ".pic img { position: absolute; left: 0; top: 0; image-rendering: pixelated; }\n"
        ".pic img.smooth { image-rendering: auto; }\n"
        "span.crop { display: inline-block; vertical-align: top; image-rendering: pixelated; "
        "background-repeat: no-repeat; outline: 1px solid #888; }\n"
        "table.unlike img { vertical-align: top; image-rendering: pixelated; outline: 1px solid "
        "#888; }\n"
        ".pic span.r { position: absolute; box-sizing: border-box; border: 3px solid; "
        "box-shadow: inset 0 0 0 1px #202020; }\n" +
        OutlineStyles() +
        "ul.entries { columns: 2; font-size: 0.9em; }\n"
        "table.problems th, table.problems td { text-align: left; vertical-align: top; }\n"
        "table.problems code, span.name { white-space: nowrap; }\n"
        "</style>\n</head>\n<body>\n<h1>" +
        Escape(title) + "</h1>\n<p class=\"total\">" + Escape(CoverageTotalLine(result)) + "</p>\n";

    html +=
        "<h2>Levels</h2>\n<table class=\"summary\">\n<thead><tr><th>Level</th><th>Pages</th>"
        "<th>Rectangles</th><th>Supplied</th><th>Partly</th><th>Missing</th>"
        "<th>Rectangles supplied</th><th>Pixels supplied</th></tr></thead>\n<tbody>\n";
    for (const CCoverageLevel& level : result.levels) {
        html += "<tr class=\"level\" data-level=\"" + Escape(level.name) + "\"" +
                CountAttributes(level.counts) + "><td title=\"" + Escape(level.file) + "\">" +
                Escape(level.name) + "</td><td>" + std::to_string(level.pages.size()) + "</td>" +
                CountCells(level.counts) + "</tr>\n";
    }
    html += "<tr class=\"total\"" + CountAttributes(result.total) + "><td>Total</td><td>" +
            std::to_string(pageCount) + "</td>" + CountCells(result.total) +
            "</tr>\n</tbody>\n</table>\n";
    for (const CDuplicateLevel& duplicate : result.duplicates) {
        html += "<p class=\"duplicate\">" + Escape(DuplicateText(duplicate)) + "</p>\n";
    }

    html += "<p class=\"legend\">";
    for (const CoverageStatus status : kStatuses) {
        const std::string colour = Hex(CoverageStatusColour(status));
        html += "<span class=\"item\"><span class=\"swatch\" style=\"border-color: " + colour +
                "\"></span>" + CoverageStatusName(status) + "</span>";
    }
    html +=
        "<span class=\"item\"><span class=\"swatch\" style=\"border-color: " + Hex(kUnlikeColour) +
        "\"></span>unlike</span>";
    html +=
        "</p>\n<p>Supplied: a rectangle of the pack equals or contains it. Partly: pack "
        "rectangles overlap it, none contains it. Missing: no pack rectangle overlaps it. "
        "Unlike: the pack's image looks unlike what it replaces. "
        "Hover a rectangle of a picture for its entry name.</p>\n";

    html += "<h2>Pages</h2>\n";
    return html;
}

// The section of one page in the HTML report.
void AppendHtmlPage(std::string& html, const CCoveragePage& page,
                    const std::string& filesFolderName) {
    const std::string id = "page-" + page.key;
    html += "<div class=\"page\" id=\"" + id + "\">\n<h3>" + page.key + "</h3>\n<p>Used by " +
            Escape(JoinNames(page.levels)) + ": " + CountsText(page.counts) + "</p>\n";
    // The page at its own pixels, scaled by the browser, and beside it the page with the
    // pack at the pack's scale, shrunk by the browser; the same outlines lie over both.
    const std::string spans = OutlineSpans(page);
    html += "<div class=\"pics\">\n<figure><figcaption>Original</figcaption>\n";
    AppendOutlinedPicture(html, UrlName(filesFolderName) + "/" + UrlName(PictureName(page)),
                          "Page " + page.key, false, spans);
    html += "</figure>\n";
    if (HasPackPicture(page)) {
        html += "<figure><figcaption>With the pack</figcaption>\n";
        AppendOutlinedPicture(html, UrlName(filesFolderName) + "/" + UrlName(PackPictureName(page)),
                              "Page " + page.key + " with the pack", true, spans);
        html += "</figure>\n";
    }
    html += "</div>\n";
    html += EntryList(page, CoverageStatus::Missing, "Missing");
    html += EntryList(page, CoverageStatus::Partly, "Partly supplied");
    html += "</div>\n";
}

// The HTML report after its pages: the unlike images (unlikeRows, AppendUnlikeRows of every
// page), the problems and the information.
std::string HtmlTail(const CCoverageResult& result, const std::string& unlikeRows) {
    std::string html = UnlikeTable(unlikeRows);
    std::string problems;
    std::string information;
    for (const CCoverageProblem& problem : result.problems) {
        std::string& rows = problem.kind == ProblemKind::UnusedRectangle ? information : problems;
        rows += "<tr><td>" + std::string(ProblemKindName(problem.kind)) + "</td><td><code>" +
                Escape(problem.file) + "</code></td><td>" + EscapeKeepingNames(problem.detail) +
                "</td></tr>\n";
    }
    const std::string head =
        "<table class=\"problems\">\n<thead><tr><th>Kind</th><th>File</th><th>What</th></tr>"
        "</thead>\n<tbody>\n";
    html += "<h2>Problems</h2>\n";
    html += problems.empty() ? "<p>None.</p>\n" : head + problems + "</tbody>\n</table>\n";
    html += "<h2>Information</h2>\n";
    html += information.empty() ? "<p>Every pack rectangle of these pages is used.</p>\n"
                                : head + information + "</tbody>\n</table>\n";
    html += "</body>\n</html>\n";
    return html;
}

// The text report's lines before the pages, with "\n" line ends. Every line passes through
// OneLine: names of levels and files may hold line ends.
std::string TextHead(const CCoverageResult& result) {
    std::string text;
    const auto line = [&text](const std::string& content) { text += OneLine(content) + "\n"; };
    line("Coverage of " + result.packFolder + " by " +
         CountText(result.levels.size(), "level", "levels"));
    text += "\n";
    for (const CCoverageLevel& level : result.levels) {
        line("Level " + level.name + " (" + level.file + "): " +
             CountText(level.pages.size(), "page", "pages") + ", " + CountsText(level.counts));
    }
    for (const CDuplicateLevel& duplicate : result.duplicates) {
        line(DuplicateText(duplicate));
    }
    return text;
}

// The text report's lines of one page.
void AppendTextPage(std::string& text, const CCoveragePage& page) {
    const auto line = [&text](const std::string& content) { text += OneLine(content) + "\n"; };
    text += "\n";
    line("Page " + page.key + " (" + JoinNames(page.levels) + "): " + CountsText(page.counts));
    for (const CoverageStatus status : {CoverageStatus::Missing, CoverageStatus::Partly}) {
        for (const CUsedRect& rect : page.rects) {
            if (rect.status == status) {
                line(std::string("    ") + CoverageStatusName(status) + " " +
                     page.EntryName(rect.box));
            }
        }
    }
}

// The text report's lines after the pages: problems, information and the total.
std::string TextTail(const CCoverageResult& result) {
    std::string problems;
    std::string information;
    for (const CCoverageProblem& problem : result.problems) {
        (problem.kind == ProblemKind::UnusedRectangle ? information : problems) +=
            OneLine(std::string("    ") + ProblemKindName(problem.kind) + ": " + problem.file +
                    ": " + problem.detail) +
            "\n";
    }
    std::string text = "\nProblems\n" + (problems.empty() ? "    none\n" : problems);
    text += "\nInformation\n" + (information.empty() ? "    none\n" : information);
    text += "\n" + OneLine(CoverageTotalLine(result)) + "\n";
    return text;
}

// The path without the extension of its file name (a leading "." starts no extension).
std::string WithoutExtension(const std::string& path) {
    const std::size_t slash = path.rfind(kPathSeparator);
    const std::size_t dot = path.rfind('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return hasExtension ? path.substr(0, dot) : path;
}

std::string WriteFailure(const std::string& path, const CFileResult& failure) {
    return "Could not write file for output: " + path + ": " + failure.reason;
}

// The file of the image of an unlike pack rectangle reduced to the rectangle's size; one that
// can no longer be read gives a grey picture.
CFileResult EncodeUnlikePicture(const CPackRect& packRect, const CPixels* image,
                                std::string& bytes) {
    const int width = static_cast<int>(packRect.box.Width());
    const int height = static_cast<int>(packRect.box.Height());
    std::vector<std::uint32_t> rgb(static_cast<std::size_t>(width) * height, 0x808080);
    if (image != nullptr) {
        const CPixels reduced = ResamplePixels(*image, width, height);
        for (std::size_t i = 0; i < rgb.size(); ++i) {
            rgb[i] = reduced.argb[i] & 0xFFFFFF;
        }
    }
    return EncodePngRgb(width, height, rgb, bytes);
}

// A page as the reports need it, in the spool: its key, levels, counts, used rectangles and
// pack rectangles, in the byte order of the machine that writes and reads it back.
class CPageRecordWriter {
public:
    explicit CPageRecordWriter(std::string& out) : m_out(out) {}

    void Page(const CCoveragePage& page) {
        const std::size_t start = m_out.size();
        Number(std::uint64_t{0});  // the record's length, set below
        Text(page.key);
        Number(page.levels.size());
        for (const std::string& level : page.levels) {
            Text(level);
        }
        for (const std::int64_t count :
             {page.counts.supplied, page.counts.partly, page.counts.missing, page.counts.usedPixels,
              page.counts.suppliedPixels}) {
            Number(count);
        }
        Number(page.rects.size());
        for (const CUsedRect& rect : page.rects) {
            Box(rect.box);
            Number(static_cast<std::uint8_t>(rect.status));
            Number(rect.suppliedPixels);
        }
        Number(page.supplied.size());
        for (const CPackRect& packRect : page.supplied) {
            Box(packRect.box);
            Text(packRect.path);
            Number(packRect.likeness);
            Number(static_cast<std::uint8_t>((packRect.unlike ? 1 : 0) |
                                             (packRect.samePixels ? 2 : 0)));
        }
        const std::uint64_t length = m_out.size() - start;
        std::memcpy(&m_out[start], &length, sizeof length);
    }

private:
    template <typename T>
    void Number(T value) {
        m_out.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void Text(const std::string& text) {
        Number(text.size());
        m_out.append(text);
    }
    void Box(const CBox& box) {
        for (const std::int32_t side : {box.m_x0, box.m_x1, box.m_y0, box.m_y1}) {
            Number(side);
        }
    }

    std::string& m_out;
};

// Reads back what CPageRecordWriter wrote; every read fails once one has run past the end.
class CPageRecordReader {
public:
    explicit CPageRecordReader(std::string_view bytes) : m_bytes(bytes) {}

    bool Page(CCoveragePage& page) {
        page = CCoveragePage();
        std::uint64_t length = 0;
        std::size_t levels = 0;
        std::size_t rects = 0;
        std::size_t supplied = 0;
        if (!Number(length) || !Text(page.key) || !Number(levels)) {
            return false;
        }
        for (std::size_t i = 0; i < levels && m_ok; ++i) {
            Text(page.levels.emplace_back());
        }
        for (std::int64_t* count :
             {&page.counts.supplied, &page.counts.partly, &page.counts.missing,
              &page.counts.usedPixels, &page.counts.suppliedPixels}) {
            Number(*count);
        }
        Number(rects);
        for (std::size_t i = 0; i < rects && m_ok; ++i) {
            CUsedRect& rect = page.rects.emplace_back();
            std::uint8_t status = 0;
            Box(rect.box);
            Number(status);
            Number(rect.suppliedPixels);
            rect.status = static_cast<CoverageStatus>(status);
        }
        Number(supplied);
        for (std::size_t i = 0; i < supplied && m_ok; ++i) {
            CPackRect& packRect = page.supplied.emplace_back();
            std::uint8_t flags = 0;
            Box(packRect.box);
            Text(packRect.path);
            Number(packRect.likeness);
            Number(flags);
            packRect.unlike = (flags & 1) != 0;
            packRect.samePixels = (flags & 2) != 0;
        }
        return m_ok;
    }

    bool AtEnd() const { return m_bytes.empty(); }

private:
    template <typename T>
    bool Number(T& value) {
        if (!m_ok || m_bytes.size() < sizeof value) {
            return m_ok = false;
        }
        std::memcpy(&value, m_bytes.data(), sizeof value);
        m_bytes.remove_prefix(sizeof value);
        return true;
    }
    bool Text(std::string& text) {
        std::size_t size = 0;
        if (!Number(size) || m_bytes.size() < size) {
            return m_ok = false;
        }
        text.assign(m_bytes.substr(0, size));
        m_bytes.remove_prefix(size);
        return true;
    }
    void Box(CBox& box) {
        for (std::int32_t* side : {&box.m_x0, &box.m_x1, &box.m_y0, &box.m_y1}) {
            Number(*side);
        }
    }

    std::string_view m_bytes;
    bool m_ok = true;
};

}  // namespace

std::uint32_t CoverageStatusColour(CoverageStatus status) {
    switch (status) {
        case CoverageStatus::Supplied:
            return 0x22C03A;
        case CoverageStatus::Partly:
            return 0xFFB000;
        case CoverageStatus::Missing:
            break;
    }
    return 0xF02020;
}

std::string CoverageTotalLine(const CCoverageResult& result) {
    return "Pack supplies " + std::to_string(result.total.supplied) + " of " +
           CountText(result.total.Rectangles(), "rectangle", "rectangles") + " (" +
           std::to_string(result.total.RectanglePercent()) + "%) used by " +
           CountText(result.levels.size(), "level", "levels") +
           (result.duplicates.empty()
                ? ""
                : "; " + CountText(result.duplicates.size(), "level file", "level files") +
                      " given again left out");
}

std::string CoverageResultText(const CCoverageResult& result) {
    return CoverageTotalLine(result) + "; " + std::to_string(result.total.partly) + " partly, " +
           std::to_string(result.total.missing) + " missing, " +
           CountText(result.FaultCount(), "problem", "problems");
}

std::string CoverageText(const CCoverageResult& result) {
    std::string text = TextHead(result);
    for (const CCoveragePage& page : result.pages) {
        AppendTextPage(text, page);
    }
    return text + TextTail(result);
}

std::vector<std::uint32_t> CoveragePicture(const CCoveragePage& page, int scale, bool withPack) {
    const int size = CCoveragePage::kSize * scale;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    if (withPack) {
        CPreviewPicture preview = ComposePreview(page);
        CPixels from;
        from.width = preview.size;
        from.height = preview.size;
        from.argb = std::move(preview.rgb);
        const CPixels scaled = ResamplePixels(from, size, size);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = scaled.argb[i] & 0xFFFFFF;
        }
    } else {
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const std::size_t source =
                    static_cast<std::size_t>(y / scale) * CCoveragePage::kSize + x / scale;
                const std::uint8_t index = source < page.pixels.size() ? page.pixels[source] : 0;
                pixels[static_cast<std::size_t>(y) * size + x] = page.palette[index] & 0xFFFFFF;
            }
        }
    }
    // Missing last, so that the rectangles still to make are never hidden by others, then the
    // faulty ones, and the unlike images over all.
    const auto outline = [&](const CBox& box, std::uint32_t colour) {
        const int x0 = std::max(0, box.m_x0 * scale);
        const int x1 = std::min(size, box.m_x1 * scale);
        const int y0 = std::max(0, box.m_y0 * scale);
        const int y1 = std::min(size, box.m_y1 * scale);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                // How far inside the rectangle's border the pixel lies.
                const int depth =
                    std::min(std::min(x - x0, x1 - 1 - x), std::min(y - y0, y1 - 1 - y));
                if (depth <= scale) {
                    pixels[static_cast<std::size_t>(y) * size + x] = colour;
                } else if (depth == scale + 1) {
                    pixels[static_cast<std::size_t>(y) * size + x] = kOutlineShadow;
                }
            }
        }
    };
    for (const CoverageStatus status : kStatuses) {
        for (const CUsedRect& rect : page.rects) {
            if (rect.status == status && rect.problem.empty()) {
                outline(rect.box, CoverageStatusColour(status));
            }
        }
    }
    for (const CUsedRect& rect : page.rects) {
        if (!rect.problem.empty()) {
            outline(rect.box, kCoverageProblemColour);
        }
    }
    for (const CPackRect& packRect : page.supplied) {
        if (packRect.unlike) {
            outline(packRect.box, kUnlikeColour);
        }
    }
    return pixels;
}

std::string CoverageHtmlPath(const std::string& textPath) {
    return WithoutExtension(textPath) + ".html";
}

std::string CoverageFilesFolder(const std::string& htmlPath) {
    return WithoutExtension(htmlPath) + "_files";
}

CCoverageOutputs CoverageOutputs(const std::string& textPath, const std::string& htmlFile) {
    CCoverageOutputs outputs;
    outputs.text = textPath;
    // A device (for example /dev/null) takes the text report alone: nothing is made beside it.
    if (!GetFileSystem().IsSpecial(textPath)) {
        outputs.html = htmlFile.empty() ? CoverageHtmlPath(textPath) : htmlFile;
        outputs.pictures = CoverageFilesFolder(outputs.html);
    }
    return outputs;
}

std::string CheckCoverageOutputs(const CCoverageOutputs& outputs) {
    CFileSystem& fileSystem = GetFileSystem();
    for (const std::string* path : {&outputs.text, &outputs.html}) {
        if (path->empty()) {
            continue;
        }
        if (fileSystem.IsLink(*path)) {
            return "Output file is a symbolic link: " + *path + "; name the file it points to";
        }
        if (fileSystem.IsFolder(*path)) {
            return "Output file is a folder: " + *path;
        }
    }
    if (outputs.html.empty()) {
        return "";
    }
    if (outputs.html == outputs.text || fileSystem.IsSameFile(outputs.html, outputs.text)) {
        return "The text and HTML reports cannot be one file: " + outputs.html +
               "; name the HTML report with --html";
    }
    if (fileSystem.IsLink(outputs.pictures)) {
        return "Pictures folder is a symbolic link: " + outputs.pictures;
    }
    if (!fileSystem.IsFolder(outputs.pictures) &&
        (fileSystem.IsSpecial(outputs.pictures) || fileSystem.OpenRead(outputs.pictures))) {
        return "Pictures folder is not a folder: " + outputs.pictures;
    }
    return "";
}

CCoverageReportWriter::CCoverageReportWriter(CCoverageOutputs outputs)
    : m_outputs(std::move(outputs)) {}

CCoverageReportWriter::~CCoverageReportWriter() {
    CFileSystem& fileSystem = GetFileSystem();
    m_spool.reset();
    if (!m_spoolPath.empty()) {
        fileSystem.DeleteFile(m_spoolPath);
    }
    if (!m_staging.empty()) {
        RemoveTemporaryFolder(fileSystem, m_staging);
    }
    // A pictures folder this run made and put nothing in goes again.
    if (m_madePictures && !m_published) {
        fileSystem.DeleteFolder(m_outputs.pictures);
    }
}

std::string CCoverageReportWriter::PutPicture(const std::string& name, const CFileResult& encoded,
                                              const std::string& bytes) {
    const std::string path = JoinPath(m_outputs.pictures, name);
    if (GetFileSystem().IsLink(path)) {
        return "Output file is a symbolic link: " + path;
    }
    if (!encoded) {
        return WriteFailure(path, encoded);
    }
    if (HoldsBytes(path, bytes)) {
        return "";
    }
    const CFileResult written =
        WritePngBytes(JoinPath(m_staging, name), bytes, PendingTarget::Unpublished);
    return written ? "" : WriteFailure(path, written);
}

std::string CCoverageReportWriter::PublishPictures() {
    CFileSystem& fileSystem = GetFileSystem();
    m_published = true;
    if (m_staging.empty()) {
        return "";
    }
    std::vector<CFolderEntry> staged;
    if (const CFileResult listed = fileSystem.ListFolder(m_staging, staged); !listed) {
        return WriteFailure(m_outputs.pictures, listed);
    }
    for (const CFolderEntry& picture : staged) {
        const std::string path = JoinPath(m_outputs.pictures, picture.name);
        if (const CFileResult moved =
                fileSystem.RenameFile(JoinPath(m_staging, picture.name), path);
            !moved) {
            return WriteFailure(path, moved);
        }
    }
    fileSystem.DeleteFolder(m_staging);
    m_staging.clear();
    return "";
}

std::string CCoverageReportWriter::FlushSpool() {
    if (!m_spool || m_spooled.empty()) {
        return "";
    }
    if (!m_spool->Write(m_spooled)) {
        return WriteFailure(m_outputs.pictures, m_spool->Close());
    }
    m_spooled.clear();
    return "";
}

std::string CCoverageReportWriter::ReadSpool(const std::function<void(CCoveragePage&)>& take) {
    CCoveragePage page;
    const auto takeAll = [&page, &take](std::string& bytes, std::size_t& used) {
        // Every whole record from used on; the rest waits for more bytes.
        while (bytes.size() - used >= sizeof(std::uint64_t)) {
            std::uint64_t length = 0;
            std::memcpy(&length, bytes.data() + used, sizeof length);
            if (bytes.size() - used < length) {
                break;
            }
            CPageRecordReader reader(std::string_view(bytes).substr(used, length));
            if (length < sizeof length || !reader.Page(page) || !reader.AtEnd()) {
                return false;
            }
            take(page);
            used += length;
        }
        return true;
    };
    std::size_t used = 0;
    if (!m_spool) {
        return takeAll(m_spooled, used) && used == m_spooled.size()
                   ? ""
                   : "The pages of the reports could not be read back";
    }
    if (std::string failure = FlushSpool(); !failure.empty()) {
        return failure;
    }
    if (const CFileResult closed = m_spool->Close(); !closed) {
        return WriteFailure(m_outputs.pictures, closed);
    }
    COpened<CReadFile> opened = GetFileSystem().OpenRead(m_spoolPath);
    if (!opened) {
        return WriteFailure(m_outputs.pictures, opened.result);
    }
    std::string bytes;
    std::vector<char> block(256 * 1024);
    for (;;) {
        const std::size_t got = opened.file->Read(block.data(), block.size());
        if (got == 0) {
            break;
        }
        bytes.erase(0, used);
        used = 0;
        bytes.append(block.data(), got);
        if (!takeAll(bytes, used)) {
            break;
        }
    }
    return used == bytes.size() ? "" : "The pages of the reports could not be read back";
}

std::string CCoverageReportWriter::Begin() {
    m_text = std::make_unique<CReplacementFile>(m_outputs.text, WriteMode::Text);
    if (!m_text->IsOpen()) {
        return WriteFailure(m_outputs.text, m_text->Opened());
    }
    if (m_outputs.html.empty()) {
        return "";
    }
    m_html = std::make_unique<CReplacementFile>(m_outputs.html, WriteMode::Binary);
    if (!m_html->IsOpen()) {
        return WriteFailure(m_outputs.html, m_html->Opened());
    }
    CFileSystem& fileSystem = GetFileSystem();
    const CFileResult made = fileSystem.CreateFolder(m_outputs.pictures);
    if (!made && !fileSystem.IsFolder(m_outputs.pictures)) {
        return WriteFailure(m_outputs.pictures, made);
    }
    m_madePictures = static_cast<bool>(made);
    // What a killed run left there.
    RemoveLeftovers(m_outputs.pictures);
    const std::string staging = JoinPath(m_outputs.pictures, TemporaryName());
    if (const CFileResult staged = fileSystem.CreateFolder(staging); !staged) {
        return WriteFailure(m_outputs.pictures, staged);
    }
    m_staging = staging;
    m_spoolPath = JoinPath(m_staging, "pages");
    COpened<CWriteFile> spool = fileSystem.OpenWrite(m_spoolPath, WriteMode::Binary);
    if (!spool) {
        m_spoolPath.clear();
        return WriteFailure(m_outputs.pictures, spool.result);
    }
    m_spool = std::move(spool.file);
    return "";
}

std::string CCoverageReportWriter::WritePage(const CCoveragePage& page,
                                             const CPackImageSource& imageOf) {
    ++m_pages;
    CPageRecordWriter(m_spooled).Page(page);
    if (m_spooled.size() >= 256 * 1024) {
        if (std::string failure = FlushSpool(); !failure.empty()) {
            return failure;
        }
    }
    if (m_outputs.html.empty()) {
        return "";
    }
    // The page's own picture serves again for the page with the pack when the pack's images
    // leave every pixel as it is.
    std::string pageBytes;
    const CFileResult encoded = EncodePngIndexed(CCoveragePage::kSize, CCoveragePage::kSize,
                                                 page.palette, page.pixels, pageBytes);
    std::string failure = PutPicture(PictureName(page), encoded, pageBytes);
    if (failure.empty() && HasPackPicture(page)) {
        // Images that each show the page's own pixels at their own size, wherever they are
        // drawn, leave the page as it is: no need to compose it.
        bool ownPixels = true;
        for (std::size_t i = 0; ownPixels && i < page.supplied.size(); ++i) {
            ownPixels = page.supplied[i].samePixels || imageOf(i) == nullptr;
        }
        if (!ownPixels) {
            ComposePreview(page, imageOf, m_picture);
            ownPixels = m_picture.ownPixels;
        }
        if (ownPixels) {
            failure = PutPicture(PackPictureName(page), encoded, pageBytes);
        } else {
            std::string bytes;
            const CFileResult composed =
                EncodePngRgb(m_picture.size, m_picture.size, m_picture.rgb, bytes);
            failure = PutPicture(PackPictureName(page), composed, bytes);
        }
    }
    for (std::size_t i = 0; failure.empty() && i < page.supplied.size(); ++i) {
        if (page.supplied[i].unlike) {
            std::string bytes;
            const CFileResult reduced = EncodeUnlikePicture(page.supplied[i], imageOf(i), bytes);
            failure = PutPicture(UnlikePictureName(m_unlike++), reduced, bytes);
        }
    }
    return failure;
}

std::string CCoverageReportWriter::Finish(const CCoverageResult& result) {
    // The reports go out a block at a time, the pages read back one at a time: neither is held
    // whole.
    const std::map<std::string, std::string> faults = ImageFaults(result);
    const std::string filesFolderName = FileName(m_outputs.pictures);
    std::string text = TextHead(result);
    std::string html = m_html ? HtmlHead(result, m_pages) : std::string();
    std::string unlikeRows;
    std::size_t unlike = 0;
    bool textWritten = true;
    bool htmlWritten = true;
    const auto put = [&](std::size_t atLeast) {
        if (text.size() >= atLeast) {
            textWritten = textWritten && m_text->Write(text);
            text.clear();
        }
        if (m_html && html.size() >= atLeast) {
            htmlWritten = htmlWritten && m_html->Write(html);
            html.clear();
        }
    };
    const std::string read = ReadSpool([&](CCoveragePage& page) {
        MarkFaultyRects(page, faults);
        AppendTextPage(text, page);
        if (m_html) {
            AppendHtmlPage(html, page, filesFolderName);
            AppendUnlikeRows(unlikeRows, page, unlike, filesFolderName);
        }
        put(64 * 1024);
    });
    if (!read.empty()) {
        return read;
    }
    m_spool.reset();
    if (!m_spoolPath.empty()) {
        GetFileSystem().DeleteFile(m_spoolPath);
        m_spoolPath.clear();
    }
    text += TextTail(result);
    if (m_html) {
        html += HtmlTail(result, unlikeRows);
    }
    put(0);
    if (!textWritten) {
        return WriteFailure(m_outputs.text, m_text->Commit());
    }
    if (m_html) {
        if (!htmlWritten) {
            return WriteFailure(m_outputs.html, m_html->Commit());
        }
        if (std::string failure = PublishPictures(); !failure.empty()) {
            return failure;
        }
        if (const CFileResult committed = m_html->Commit(); !committed) {
            return WriteFailure(m_outputs.html, committed);
        }
    }
    if (const CFileResult committed = m_text->Commit(); !committed) {
        return WriteFailure(m_outputs.text, committed);
    }
    return "";
}

}  // namespace ostrake
