// Floor of generate: opens, reads, digests (MD5) and closes every region bitmap of a capture
// root's page folders, and writes one line per bitmap, digest and path.
//
// usage: ostrake_floor_generate CAPTURE_ROOT OUTPUT
#include <openssl/evp.h>

#include <string>

#include "Floor.h"

int main(int argc, char** argv) {
    using namespace ostrake::floors;
    if (argc != 3) {
        std::fprintf(stderr, "usage: ostrake_floor_generate CAPTURE_ROOT OUTPUT\n");
        return 2;
    }
    std::string output;
    std::string bytes;
    // Looked up once: naming the algorithm at every digest would search the providers each time.
    EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    if (md5 == nullptr) {
        Fail("MD5");
    }
    Walk(argv[1], [&](const std::string& path, bool isFolder) {
        const std::size_t slash = path.rfind('/');
        if (isFolder || path.compare(slash + 1, 1, "(") != 0) {
            return;
        }
        bytes.clear();
        ReadAll(path, bytes);
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, md5, nullptr) != 1) {
            Fail("MD5");
        }
        static const char kHex[] = "0123456789ABCDEF";
        for (unsigned int i = 0; i < length; ++i) {
            output += kHex[digest[i] >> 4];
            output += kHex[digest[i] & 15];
        }
        output += ' ';
        output += path;
        output += '\n';
    });
    EVP_MD_free(md5);
    WriteAll(argv[2], output);
    return 0;
}
