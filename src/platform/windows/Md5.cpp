// MD5 through Windows' Cryptography Next Generation (CNG).
#include "platform/Md5.h"

#include "platform/windows/Win32.h"

#include <bcrypt.h>

#include <new>

namespace ostrake {

namespace {

// The algorithm provider, opened once per process.
BCRYPT_ALG_HANDLE Md5Algorithm() {
    // The static is initialised once even when threads race here, and a failed opening is
    // remembered as null, so later calls don't try again.
    static const BCRYPT_ALG_HANDLE algorithm = [] {
        BCRYPT_ALG_HANDLE handle = nullptr;
        if (BCryptOpenAlgorithmProvider(&handle, BCRYPT_MD5_ALGORITHM, nullptr, 0) != 0) {
            handle = nullptr;
        }
        return handle;
    }();
    return algorithm;
}

struct CHashHandle {
    BCRYPT_HASH_HANDLE handle = nullptr;
    ~CHashHandle() {
        if (handle != nullptr) {
            BCryptDestroyHash(handle);
        }
    }
};

}  // namespace

struct CMd5::State {
    CHashHandle hash;
    void Begin() {
        // Nulled after destruction so that, if creation fails below, the destructor doesn't
        // destroy the old hash a second time.
        if (hash.handle != nullptr) {
            BCryptDestroyHash(hash.handle);
            hash.handle = nullptr;
        }
        if (!Md5Algorithm() ||
            BCryptCreateHash(Md5Algorithm(), &hash.handle, nullptr, 0, nullptr, 0, 0) != 0) {
            hash.handle = nullptr;
            // Any failure, a missing provider included, surfaces as bad_alloc.
            throw std::bad_alloc();
        }
    }
};

CMd5::CMd5() : m_state(std::make_unique<State>()) {
    m_state->Begin();
}

// Defined here because unique_ptr needs the complete State to delete it.
CMd5::~CMd5() = default;

void CMd5::Update(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size != 0) {
        // CNG takes a 32-bit length, so large input goes in pieces of at most 1 GiB: 2.5 GiB makes
        // three calls.
        const ULONG piece = size > 0x40000000u ? 0x40000000u : static_cast<ULONG>(size);
        BCryptHashData(m_state->hash.handle, const_cast<PUCHAR>(bytes), piece, 0);
        bytes += piece;
        size -= piece;
    }
}

Md5Digest CMd5::Final() {
    Md5Digest digest{};
    BCryptFinishHash(m_state->hash.handle, digest.data(), static_cast<ULONG>(digest.size()), 0);
    // A finished CNG hash takes no more data, so a fresh one is begun and the object can digest
    // another message.
    m_state->Begin();
    return digest;
}

Md5Digest ComputeMd5(const void* data, std::size_t size) {
    Md5Digest digest{};
    // One call suffices when the size fits in 32 bits. Larger input, or a failure here, takes the
    // incremental route, which throws if no hash can be created.
    if (Md5Algorithm() && size <= 0xFFFFFFFFu &&
        BCryptHash(Md5Algorithm(), nullptr, 0, static_cast<PUCHAR>(const_cast<void*>(data)),
                   static_cast<ULONG>(size), digest.data(),
                   static_cast<ULONG>(digest.size())) == 0) {
        return digest;
    }
    CMd5 md5;
    md5.Update(data, size);
    return md5.Final();
}

}  // namespace ostrake
