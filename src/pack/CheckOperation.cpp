/*
 * Finds the rectangles that a pack supplies more than once and logs each with its files. The
 * folder is listed and the log opened before the pack is read. Each page's entries are then sorted
 * by rectangle, so that repeats lie side by side and a single pass finds them. The log object is
 * told of each entry's file and asked about its inputs before it finishes. A cancel, a mapping
 * error or a refused input ends the run without reaching Finish.
 */
#include "pack/CheckOperation.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include "interaction/OperationSupport.h"
#include "pack/MappingFile.h"
#include "pack/PackFolder.h"
#include "pack/PackLog.h"
#include "platform/Text.h"

namespace ostrake {

OperationStatus RunCheck(const std::string& texturesFolder, CUserInteraction& ui) {
    std::vector<CFolderEntry> folderEntries;
    if (!ListPackFolder(texturesFolder, ui, folderEntries)) {
        return OperationStatus::Failed;
    }
    // This model gives a link file's own path instead of following it, so two links to one image
    // count as two files.
    CMappingFileCheck mapping;
    CPackLog log(ui, "repeats.log");
    if (!log.IsOpen()) {
        return log.OpenFailure();
    }
    log.Write(OneLine("Repeat analysis for " + texturesFolder) + "\n");

    std::size_t repeats = 0;
    std::vector<CPackPage> pages;
    std::vector<CTexEntry> entries;
    std::vector<std::size_t> order;
    std::string text;  // a repeat's lines, its room used again
    try {
        mapping.ReadFolder(texturesFolder);
        pages = mapping.GetPages();
        for (std::size_t i = 0; i < pages.size(); ++i) {
            ui.ReportProgress("Checking", i, pages.size());
            if (ui.IsCancelled()) {
                return log.Cancel();
            }
            // By rectangle, each rectangle's files in the order found (their numbers sorted,
            // which moves less than the entries).
            mapping.FindTextures(pages[i], entries);
            order.resize(entries.size());
            std::iota(order.begin(), order.end(), std::size_t{0});
            // Ties by number: the order found, without the buffer a stable sort allocates.
            std::sort(order.begin(), order.end(), [&entries](std::size_t a, std::size_t b) {
                const CBox& boxA = entries[a].box;
                const CBox& boxB = entries[b].box;
                return boxA < boxB || (!(boxB < boxA) && a < b);
            });
            // Takes one run of equal rectangles at a time: for sorted boxes A, A, B the first run
            // is 0 to 2, a repeat, and the next starts at 2 and holds one file.
            for (std::size_t first = 0, end = 0; first < order.size(); first = end) {
                const CBox& box = entries[order[first]].box;
                end = first + 1;
                // In ascending order, a box that is not greater than the run's first equals it.
                while (end < order.size() && !(box < entries[order[end]].box)) {
                    ++end;
                }
                // Comes before the size test, so that a file that alone supplies its rectangle is
                // noted too.
                for (std::size_t e = first; e < end; ++e) {
                    log.NotePackFile(entries[order[e]].path);
                }
                if (end - first < 2) {
                    continue;
                }
                ++repeats;
                text.assign("\n").append(pages[i].key).append("\\");
                box.AppendText(text);
                text += '\n';
                for (std::size_t e = first; e < end; ++e) {
                    text.append("    -> ");
                    AppendOneLine(text, entries[order[e]].path);
                    text += '\n';
                }
                log.Write(text);
            }
        }
    } catch (const CInvalidMappingError& error) {
        return log.Abandon(error.what());
    }

    if (repeats == 0) {
        log.Write("\nTexture pack has no repeats\n");
    }
    // The loop asks only before each page; this catches a cancel during the last one, or in a pack
    // without pages.
    if (ui.IsCancelled()) {
        return log.Cancel();
    }
    // Must follow the loop, which notes the files of all pages.
    if (log.RefuseInput(texturesFolder, folderEntries)) {
        return OperationStatus::Failed;
    }
    const std::string found = repeats == 0 ? std::string("texture pack has no repeats")
                                           : CountText(repeats, "rectangle is", "rectangles are") +
                                                 " supplied more than once";
    return log.Finish("Log file written: " + found + "; " +
                      CountText(pages.size(), "page", "pages") + " checked, log in " + log.Path());
}

}  // namespace ostrake
