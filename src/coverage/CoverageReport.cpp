#include "coverage/CoverageReport.h"

#include <algorithm>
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
        html += std::to_string(box.m_x0 * kPictureScale);
        html += "px; top: ";
        html += std::to_string(box.m_y0 * kPictureScale);
        html += "px; width: ";
        html += std::to_string(box.Width() * kPictureScale);
        html += "px; height: ";
        html += std::to_string(box.Height() * kPictureScale);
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

// The unlike images of every page: entry name, likeness, file, and the page's pixels beside the
// image reduced to the rectangle's size (both at the pictures' scale).
std::string UnlikeList(const CCoverageResult& result, const std::string& filesFolderName) {
    std::string rows;
    std::size_t n = 0;
    for (const CCoveragePage& page : result.pages) {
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
                    "</td><td><span class=\"crop\" style=\"width: " + width +
                    "; height: " + height + "; background-image: url(&quot;" +
                    Escape(UrlName(filesFolderName) + "/" + UrlName(PictureName(page))) +
                    "&quot;); background-size: " + std::to_string(pageSize) + "px " +
                    std::to_string(pageSize) +
                    "px; background-position: " + std::to_string(-box.m_x0 * kPictureScale) +
                    "px " + std::to_string(-box.m_y0 * kPictureScale) + "px\"></span> <img src=\"" +
                    Escape(UrlName(filesFolderName) + "/" + UrlName(UnlikePictureName(n))) +
                    "\" width=\"" + std::to_string(box.Width() * kPictureScale) + "\" height=\"" +
                    std::to_string(box.Height() * kPictureScale) + "\" alt=\"" +
                    Escape(packRect.path) + "\"/></td><td><code>" + Escape(packRect.path) +
                    "</code></td></tr>\n";
            ++n;
        }
    }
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

// Writes the HTML report to file, a block at a time: the whole text of a large report would be
// held beside everything else. False when any of it could not be written.
bool WriteHtml(CReplacementFile& file, const CCoverageResult& result,
               const std::string& filesFolderName) {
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
            std::to_string(result.pages.size()) + "</td>" + CountCells(result.total) +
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

    bool written = true;
    const auto put = [&file, &html, &written](std::size_t atLeast) {
        if (html.size() >= atLeast) {
            written = file.Write(html) && written;
            html.clear();
        }
    };
    html += "<h2>Pages</h2>\n";
    for (const CCoveragePage& page : result.pages) {
        put(64 * 1024);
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
            AppendOutlinedPicture(html,
                                  UrlName(filesFolderName) + "/" + UrlName(PackPictureName(page)),
                                  "Page " + page.key + " with the pack", true, spans);
            html += "</figure>\n";
        }
        html += "</div>\n";
        html += EntryList(page, CoverageStatus::Missing, "Missing");
        html += EntryList(page, CoverageStatus::Partly, "Partly supplied");
        html += "</div>\n";
    }

    html += UnlikeList(result, filesFolderName);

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
    put(0);
    return written;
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
    // Every line passes through OneLine: names of levels and files may hold line ends.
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
    for (const CCoveragePage& page : result.pages) {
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
    std::string problems;
    std::string information;
    for (const CCoverageProblem& problem : result.problems) {
        (problem.kind == ProblemKind::UnusedRectangle ? information : problems) +=
            OneLine(std::string("    ") + ProblemKindName(problem.kind) + ": " + problem.file +
                    ": " + problem.detail) +
            "\n";
    }
    text += "\nProblems\n" + (problems.empty() ? "    none\n" : problems);
    text += "\nInformation\n" + (information.empty() ? "    none\n" : information);
    text += "\n";
    line(CoverageTotalLine(result));
    return text;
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
    for (const CStagedPicture& picture : m_staged) {
        fileSystem.DeleteFile(picture.staged);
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
    m_staged.push_back({JoinPath(m_outputs.pictures, TemporaryName()), path});
    const CFileResult written =
        WritePngBytes(m_staged.back().staged, bytes, PendingTarget::Unpublished);
    return written ? "" : WriteFailure(path, written);
}

std::string CCoverageReportWriter::PublishPictures() {
    CFileSystem& fileSystem = GetFileSystem();
    m_published = true;
    while (!m_staged.empty()) {
        const CStagedPicture& picture = m_staged.front();
        if (const CFileResult moved = fileSystem.RenameFile(picture.staged, picture.path); !moved) {
            return WriteFailure(picture.path, moved);
        }
        m_staged.pop_front();
    }
    return "";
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
    // The hidden pictures a killed run left there.
    RemoveLeftovers(m_outputs.pictures);
    return "";
}

std::string CCoverageReportWriter::WritePage(const CCoveragePage& page,
                                             const CPackImageSource& imageOf) {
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
    if (!m_text->Write(CoverageText(result))) {
        return WriteFailure(m_outputs.text, m_text->Commit());
    }
    if (m_html) {
        if (!WriteHtml(*m_html, result, FileName(m_outputs.pictures))) {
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
