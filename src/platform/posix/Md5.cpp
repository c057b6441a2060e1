#include "platform/Md5.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <new>

namespace ostrake {

namespace {

// The algorithm, looked up once: naming it anew at every start of a digest costs a search of
// the library's providers each time.
const EVP_MD* Md5Algorithm() {
    struct Free {
        void operator()(EVP_MD* md) const { EVP_MD_free(md); }
    };
    static const std::unique_ptr<EVP_MD, Free> md5([] {
        // Only the digest is wanted: the library need not first register every legacy cipher
        // and digest under its names, which costs more than the digests of a level.
        OPENSSL_init_crypto(OPENSSL_INIT_NO_ADD_ALL_CIPHERS | OPENSSL_INIT_NO_ADD_ALL_DIGESTS,
                            nullptr);
        return EVP_MD_fetch(nullptr, "MD5", nullptr);
    }());
    return md5.get();
}

}  // namespace

struct CMd5::State {
    struct Free {
        void operator()(EVP_MD_CTX* state) const { EVP_MD_CTX_free(state); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> context{EVP_MD_CTX_new()};
};

CMd5::CMd5() : m_state(std::make_unique<State>()) {
    if (!m_state->context || !Md5Algorithm() ||
        EVP_DigestInit_ex(m_state->context.get(), Md5Algorithm(), nullptr) != 1) {
        throw std::bad_alloc();
    }
}

CMd5::~CMd5() = default;

void CMd5::Update(const void* data, std::size_t size) {
    if (size != 0) {
        EVP_DigestUpdate(m_state->context.get(), data, size);
    }
}

Md5Digest CMd5::Final() {
    Md5Digest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_state->context.get(), digest.data(), &length);
    EVP_DigestInit_ex(m_state->context.get(), Md5Algorithm(), nullptr);
    return digest;
}

Md5Digest ComputeMd5(const void* data, std::size_t size) {
    CMd5 md5;
    md5.Update(data, size);
    return md5.Final();
}

}  // namespace ostrake
