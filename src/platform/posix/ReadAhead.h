// Batched reading of small files: the beginnings of many files of a folder read with one call to
// the system (Linux io_uring) instead of an open, a read and a close each.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrake {

// The most files one batch reads, and the most bytes it reads of each: a region bitmap of a
// whole 8-bit page (66,614 bytes) fits.
constexpr std::size_t kReadAheadFiles = 32;
constexpr std::size_t kReadAheadBytes = 80 * 1024;

// What a batch read of one file gave.
struct CReadAheadFile {
    // The bytes read (up to kReadAheadBytes; fewer only at the file's end), or minus the errno
    // of the open or the read.
    std::int64_t result = -1;
    const char* bytes = nullptr;
};

// Reads up to kReadAheadBytes of each of the count (at most kReadAheadFiles) files names, relative
// to the folder descriptor folder, without blocking (as O_NONBLOCK opens), into files. Returns
// the batch's number (unique in the process), which stays CurrentReadAheadBatch() while the
// bytes are valid (until the calling thread's next batch or EndReadAhead), or 0 when this
// thread cannot read in batches.
std::uint64_t ReadAheadFiles(int folder, const char* const* names, std::size_t count,
                             CReadAheadFile* files);

// The number of the calling thread's last batch, 0 before the first.
std::uint64_t CurrentReadAheadBatch();

// Lets go of the files the batch left open, when batch is still the thread's last.
void EndReadAhead(std::uint64_t batch);

}  // namespace ostrake
