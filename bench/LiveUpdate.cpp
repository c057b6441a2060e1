// The live update of the window, without the window: a coverage of the levels against a pack,
// then one image of the pack rewritten (same size, other pixels) and the result worked out
// again with RefreshCoverage for that image's folder, as the window does when the folder
// changes. Only the refresh is timed; it must find the image unlike what it replaces. The
// image's bytes are put back before the end, whatever happens.
//
// usage: ostrake_bench_live TIMES PACK LEVEL...
// TIMES gets one line "WALL_US CPU_US" of the refresh (processor time of the whole process,
// user + system, over the call).
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "coverage/Coverage.h"
#include "coverage/Preview.h"
#include "platform/Path.h"

namespace ostrake::bench {
namespace {

class CQuietUi : public CUserInteraction {
public:
    void ShowMessage(const std::string& text, MessageKind kind) override {
        if (kind == MessageKind::Failure) {
            std::fprintf(stderr, "ostrake_bench_live: %s\n", text.c_str());
        }
    }
    std::string ChooseOutputFile(const std::string&) override { return {}; }
};

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        throw std::runtime_error("cannot read " + path);
    }
    return bytes;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

// Puts the file's first bytes back when it goes out of scope.
class CRestore {
public:
    CRestore(std::string path, std::string bytes)
        : m_path(std::move(path)), m_bytes(std::move(bytes)) {}
    CRestore(const CRestore&) = delete;
    CRestore& operator=(const CRestore&) = delete;
    ~CRestore() {
        try {
            WriteFileBytes(m_path, m_bytes);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "ostrake_bench_live: %s\n", e.what());
        }
    }

private:
    std::string m_path;
    std::string m_bytes;
};

std::int64_t ProcessorMicroseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto us = [](const timeval& t) {
        return static_cast<std::int64_t>(t.tv_sec) * 1000000 + t.tv_usec;
    };
    return us(usage.ru_utime) + us(usage.ru_stime);
}

std::size_t UnlikeCount(const CCoverageResult& result) {
    std::size_t count = 0;
    for (const CCoverageProblem& problem : result.problems) {
        count += problem.kind == ProblemKind::Unlike ? 1 : 0;
    }
    return count;
}

// A bitmap the pack supplies a whole rectangle of at least 16 x 16 pixels with, looking like
// the page: its page key and box, and its path.
bool ChooseImage(const CCoverageResult& result, std::string& key, CBox& box, std::string& path) {
    for (const CCoveragePage& page : result.pages) {
        for (const CPackRect& packRect : page.supplied) {
            const std::string& file = packRect.path;
            if (packRect.box.Width() >= 16 && packRect.box.Height() >= 16 && !packRect.unlike &&
                packRect.likeness > 0.9 && file.size() > 4 &&
                file.compare(file.size() - 4, 4, ".bmp") == 0) {
                key = page.key;
                box = packRect.box;
                path = file;
                return true;
            }
        }
    }
    return false;
}

const CPackRect* FindPackRect(const CCoverageResult& result, const std::string& key,
                              const CBox& box, const std::string& path) {
    for (const CCoveragePage& page : result.pages) {
        if (page.key != key) {
            continue;
        }
        for (const CPackRect& packRect : page.supplied) {
            if (packRect.box == box && packRect.path == path) {
                return &packRect;
            }
        }
    }
    return nullptr;
}

int Run(const std::vector<std::string>& args) {
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: ostrake_bench_live TIMES PACK LEVEL...\n");
        return 2;
    }
    CQuietUi ui;
    CCoverageResult result;
    if (ComputeCoverage(args[1], std::vector<std::string>(args.begin() + 2, args.end()), ui,
                        result) != OperationStatus::Succeeded) {
        return 1;
    }
    std::string key;
    CBox box;
    std::string path;
    if (!ChooseImage(result, key, box, path)) {
        std::fprintf(stderr, "ostrake_bench_live: no bitmap of 16 x 16 or more like its page\n");
        return 1;
    }
    const CCoverageCounts before = result.total;
    const std::size_t unlikeBefore = UnlikeCount(result);

    // Every byte of the pixels inverted: each palette index (or colour) another one, the size
    // and the headers as they were.
    const std::string original = ReadFileBytes(path);
    if (original.size() < 54 || original.compare(0, 2, "BM") != 0) {
        std::fprintf(stderr, "ostrake_bench_live: %s is no bitmap\n", path.c_str());
        return 1;
    }
    std::uint32_t pixelsAt = 0;
    std::memcpy(&pixelsAt, original.data() + 10, sizeof pixelsAt);
    std::string changed = original;
    for (std::size_t i = pixelsAt; i < changed.size(); ++i) {
        changed[i] = static_cast<char>(~static_cast<unsigned char>(changed[i]));
    }
    const CRestore restore(path, original);
    WriteFileBytes(path, changed);

    std::string folder;
    std::string name;
    SplitPath(path, folder, name);
    const std::set<std::string> changedFolders{folder};
    const auto wallStart = std::chrono::steady_clock::now();
    const std::int64_t cpuStart = ProcessorMicroseconds();
    const OperationStatus status = RefreshCoverage(result, changedFolders, ui);
    const std::int64_t cpu = ProcessorMicroseconds() - cpuStart;
    const auto wall = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - wallStart)
                          .count();
    if (status != OperationStatus::Succeeded) {
        return 1;
    }

    const CPackRect* after = FindPackRect(result, key, box, path);
    const CCoverageCounts& now = result.total;
    if (after == nullptr || !after->unlike || UnlikeCount(result) != unlikeBefore + 1 ||
        now.supplied != before.supplied || now.partly != before.partly ||
        now.missing != before.missing || now.suppliedPixels != before.suppliedPixels) {
        std::fprintf(stderr,
                     "ostrake_bench_live: the refresh did not find %s unlike its page (or "
                     "changed the counts)\n",
                     path.c_str());
        return 1;
    }
    std::ofstream times(args[0]);
    times << wall << ' ' << cpu << '\n';
    if (!times.flush()) {
        throw std::runtime_error("cannot write " + args[0]);
    }
    std::printf("%s: likeness %s, %zu -> %zu unlike; refresh %.3f s (processor %.3f s)\n",
                path.c_str(), LikenessText(after->likeness).c_str(), unlikeBefore,
                UnlikeCount(result), static_cast<double>(wall) / 1e6,
                static_cast<double>(cpu) / 1e6);
    return 0;
}

}  // namespace
}  // namespace ostrake::bench

int main(int argc, char** argv) {
    try {
        return ostrake::bench::Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ostrake_bench_live: %s\n", e.what());
        return 1;
    }
}
