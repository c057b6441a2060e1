/*
 * Compares MD5 digests, written as hex text, with known values, both for one call and for data fed
 * in pieces.
 */
#include "platform/Md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace ostrake {
namespace {

std::string Hex(const Md5Digest& digest) {
    std::string text;
    // Two hex digits and the closing NUL; %02x keeps the leading zero of small bytes.
    char byte[3];
    for (std::uint8_t b : digest) {
        std::snprintf(byte, sizeof byte, "%02x", b);
        text += byte;
    }
    return text;
}

TEST(Md5Test, MatchesTheReferenceVectors) {
    EXPECT_EQ(Hex(ComputeMd5("", 0)), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Hex(ComputeMd5("abc", 3)), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5Test, PiecesGiveTheSameDigestAsOneCall) {
    const std::string text = "message digest";
    CMd5 md5;
    md5.Update(text.data(), 3);
    md5.Update(text.data() + 3, text.size() - 3);
    EXPECT_EQ(Hex(md5.Final()), "f96b697d7cb7938d525a2f31aaf161d0");
    // Final also starts the object afresh, so a second call gives the digest of empty input.
    EXPECT_EQ(Hex(md5.Final()), "d41d8cd98f00b204e9800998ecf8427e");
}

}  // namespace
}  // namespace ostrake
