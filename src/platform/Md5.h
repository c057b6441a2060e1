// MD5 digests (RFC 1321) by the system's library: OpenSSL's EVP interface, or CNG on Windows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace ostrake {

using Md5Digest = std::array<std::uint8_t, 16>;

// An MD5 computation fed in pieces.
class CMd5 {
public:
    CMd5();
    ~CMd5();
    CMd5(const CMd5&) = delete;
    CMd5& operator=(const CMd5&) = delete;

    void Update(const void* data, std::size_t size);
    // The digest of everything fed; the object then starts afresh.
    Md5Digest Final();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The digest of size bytes in one call.
Md5Digest ComputeMd5(const void* data, std::size_t size);

}  // namespace ostrake
