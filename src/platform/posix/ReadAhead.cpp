#include "platform/posix/ReadAhead.h"

#if defined(__linux__) && __has_include(<linux/io_uring.h>)
#define OSTRAKE_IO_URING 1
#include <fcntl.h>
#include <linux/io_uring.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>
#include <memory>

#include "platform/posix/Fd.h"
#endif

namespace ostrake {

#ifdef OSTRAKE_IO_URING

namespace {

// A mapping of the ring's memory, unmapped on destruction.
class CMapping {
public:
    CMapping() = default;
    CMapping(std::size_t size, int fd, off_t offset, int flags)
        : m_size(size), m_address(mmap(nullptr, size, PROT_READ | PROT_WRITE, flags, fd, offset)) {}
    ~CMapping() {
        if (IsMapped()) {
            munmap(m_address, m_size);
        }
    }
    CMapping(const CMapping&) = delete;
    CMapping& operator=(const CMapping&) = delete;
    bool IsMapped() const { return m_address != MAP_FAILED; }
    char* Bytes() const { return static_cast<char*>(m_address); }

private:
    std::size_t m_size = 0;
    void* m_address = MAP_FAILED;
};

constexpr std::int64_t kNotDone = INT64_MIN;

// A file table of empty slots, to register or to empty the ring's.
const int* NoFiles() {
    static const auto empty = [] {
        std::array<int, kReadAheadFiles> slots{};
        slots.fill(-1);
        return slots;
    }();
    return empty.data();
}

// The numbers of the batches of all threads, so that a batch of one thread is never taken for
// another's.
std::atomic<std::uint64_t> g_batches{0};

// One thread's ring: each file is opened into a slot of the ring's own file table (no
// descriptor of the process), read at once through that slot, and replaced there by the next
// batch's file. A system that refuses any step (an old kernel, a sandbox that forbids io_uring)
// leaves the ring unusable, and the callers open their files one by one.
class CRing {
public:
    CRing() {
        if (!m_fd.IsOpen() || (m_params.features & IORING_FEAT_SINGLE_MMAP) == 0) {
            return;
        }
        const std::size_t ringSize = std::max<std::size_t>(
            m_params.sq_off.array + m_params.sq_entries * sizeof(unsigned),
            m_params.cq_off.cqes + m_params.cq_entries * sizeof(io_uring_cqe));
        m_ring = std::make_unique<CMapping>(ringSize, m_fd.Get(), IORING_OFF_SQ_RING,
                                            MAP_SHARED | MAP_POPULATE);
        m_sqeMapping =
            std::make_unique<CMapping>(m_params.sq_entries * sizeof(io_uring_sqe), m_fd.Get(),
                                       IORING_OFF_SQES, MAP_SHARED | MAP_POPULATE);
        // The bytes are touched only as far as the files fill them.
        m_buffers = std::make_unique<CMapping>(kReadAheadFiles * kReadAheadBytes, -1, 0,
                                               MAP_PRIVATE | MAP_ANONYMOUS);
        if (!m_ring->IsMapped() || !m_sqeMapping->IsMapped() || !m_buffers->IsMapped()) {
            return;
        }
        if (syscall(__NR_io_uring_register, m_fd.Get(), IORING_REGISTER_FILES, NoFiles(),
                    kReadAheadFiles) != 0) {
            return;
        }
        char* ring = m_ring->Bytes();
        m_sqTail = reinterpret_cast<unsigned*>(ring + m_params.sq_off.tail);
        m_sqMask = *reinterpret_cast<unsigned*>(ring + m_params.sq_off.ring_mask);
        m_sqArray = reinterpret_cast<unsigned*>(ring + m_params.sq_off.array);
        m_cqHead = reinterpret_cast<unsigned*>(ring + m_params.cq_off.head);
        m_cqTail = reinterpret_cast<unsigned*>(ring + m_params.cq_off.tail);
        m_cqMask = *reinterpret_cast<unsigned*>(ring + m_params.cq_off.ring_mask);
        m_cqes = reinterpret_cast<io_uring_cqe*>(ring + m_params.cq_off.cqes);
        m_sqes = reinterpret_cast<io_uring_sqe*>(m_sqeMapping->Bytes());
        m_usable = true;
    }
    CRing(const CRing&) = delete;
    CRing& operator=(const CRing&) = delete;

    std::uint64_t Batch() const { return m_batch; }

    std::uint64_t Read(int folder, const char* const* names, std::size_t count,
                       CReadAheadFile* files) {
        if (!m_usable || count == 0 || count > kReadAheadFiles) {
            return 0;
        }
        unsigned tail = *m_sqTail;
        for (std::size_t i = 0; i < count; ++i) {
            // The read follows its open (linked): it runs only when the open succeeded.
            io_uring_sqe& open = NextEntry(tail);
            open.opcode = IORING_OP_OPENAT;
            open.fd = folder;
            open.addr = reinterpret_cast<std::uintptr_t>(names[i]);
            open.open_flags = O_RDONLY | O_NONBLOCK;
            open.file_index = static_cast<std::uint32_t>(i + 1);
            open.flags = IOSQE_IO_LINK;
            open.user_data = 2 * i;
            io_uring_sqe& read = NextEntry(tail);
            read.opcode = IORING_OP_READ;
            read.fd = static_cast<std::int32_t>(i);
            read.flags = IOSQE_FIXED_FILE;
            read.addr = reinterpret_cast<std::uintptr_t>(m_buffers->Bytes() + i * kReadAheadBytes);
            read.len = kReadAheadBytes;
            read.off = 0;
            read.user_data = 2 * i + 1;
            files[i] = CReadAheadFile{kNotDone, nullptr};
        }
        __atomic_store_n(m_sqTail, tail, __ATOMIC_RELEASE);
        const unsigned submitted = static_cast<unsigned>(2 * count);
        unsigned completed = 0;
        unsigned toSubmit = submitted;
        while (completed < submitted) {
            const long entered = syscall(__NR_io_uring_enter, m_fd.Get(), toSubmit,
                                         submitted - completed, IORING_ENTER_GETEVENTS, nullptr, 0);
            if (entered < 0 && errno != EINTR) {
                m_usable = false;  // the ring's state is unknown now: never used again
                return 0;
            }
            if (entered > 0) {
                toSubmit -= std::min<unsigned>(toSubmit, static_cast<unsigned>(entered));
            }
            unsigned head = *m_cqHead;
            const unsigned ready = __atomic_load_n(m_cqTail, __ATOMIC_ACQUIRE);
            for (; head != ready; ++head, ++completed) {
                const io_uring_cqe& done = m_cqes[head & m_cqMask];
                const std::size_t i = done.user_data / 2;
                if (done.user_data % 2 == 0) {
                    if (done.res < 0) {
                        files[i].result = done.res;  // its read is cancelled
                    }
                } else if (files[i].result == kNotDone) {
                    files[i].result = done.res;
                    files[i].bytes = m_buffers->Bytes() + i * kReadAheadBytes;
                }
            }
            __atomic_store_n(m_cqHead, head, __ATOMIC_RELEASE);
        }
        // Slots beyond this batch may still hold files of earlier ones: End lets go of them all.
        m_slotsUsed = std::max(m_slotsUsed, count);
        m_batch = ++g_batches;
        return m_batch;
    }

    void End(std::uint64_t batch) {
        if (!m_usable || batch != m_batch || m_slotsUsed == 0) {
            return;
        }
        io_uring_files_update update{};
        update.fds = reinterpret_cast<std::uintptr_t>(NoFiles());
        syscall(__NR_io_uring_register, m_fd.Get(), IORING_REGISTER_FILES_UPDATE, &update,
                static_cast<unsigned>(m_slotsUsed));
        m_slotsUsed = 0;
        m_batch = 0;  // the bytes stay, but no batch is current
    }

private:
    io_uring_sqe& NextEntry(unsigned& tail) {
        const unsigned index = tail & m_sqMask;
        io_uring_sqe& entry = m_sqes[index];
        std::memset(&entry, 0, sizeof entry);
        m_sqArray[index] = index;
        ++tail;
        return entry;
    }

    // What the system said of the ring it made, then the ring; closing it closes the files still
    // in its slots.
    io_uring_params m_params{};
    CFd m_fd{static_cast<int>(syscall(__NR_io_uring_setup, 2 * kReadAheadFiles, &m_params))};
    bool m_usable = false;
    std::unique_ptr<CMapping> m_ring;
    std::unique_ptr<CMapping> m_sqeMapping;
    std::unique_ptr<CMapping> m_buffers;
    unsigned* m_sqTail = nullptr;
    unsigned m_sqMask = 0;
    unsigned* m_sqArray = nullptr;
    unsigned* m_cqHead = nullptr;
    unsigned* m_cqTail = nullptr;
    unsigned m_cqMask = 0;
    io_uring_cqe* m_cqes = nullptr;
    io_uring_sqe* m_sqes = nullptr;
    std::uint64_t m_batch = 0;
    std::size_t m_slotsUsed = 0;
};

// Made at the thread's first batch, and kept for its next ones.
thread_local std::unique_ptr<CRing> t_ring;

}  // namespace

std::uint64_t ReadAheadFiles(int folder, const char* const* names, std::size_t count,
                             CReadAheadFile* files) {
    if (!t_ring) {
        t_ring = std::make_unique<CRing>();
    }
    return t_ring->Read(folder, names, count, files);
}

std::uint64_t CurrentReadAheadBatch() {
    return t_ring ? t_ring->Batch() : 0;
}

void EndReadAhead(std::uint64_t batch) {
    if (t_ring) {
        t_ring->End(batch);
    }
}

#else

std::uint64_t ReadAheadFiles(int, const char* const*, std::size_t, CReadAheadFile*) {
    return 0;
}

std::uint64_t CurrentReadAheadBatch() {
    return 0;
}

void EndReadAhead(std::uint64_t) {}

#endif

}  // namespace ostrake
