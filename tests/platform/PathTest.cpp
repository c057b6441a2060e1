#include "platform/Path.h"

#include <gtest/gtest.h>

#include "platform/Text.h"

namespace ostrake {
namespace {

TEST(PathTest, JoinsWithoutTestingTheFolder) {
    EXPECT_EQ(JoinPath("/cap", "Capture"), "/cap/Capture");
    EXPECT_EQ(JoinPath("/cap/", "Capture"), "/cap//Capture");
    EXPECT_EQ(JoinPath("", "x"), "/x");
}

TEST(PathTest, PackPathsBecomeNativeAndAbsoluteValuesAreRecognised) {
    EXPECT_EQ(NativePackPath("tex\\lvl1\\page"), "tex/lvl1/page");
    static const struct {
        const char* value;
        bool absolute;
    } cases[] = {{"C:\\tex", true}, {"c:", true}, {"/srv/tex", true}, {"\\tex", true},
                 {"tex\\", false},  {"t", false}, {"", false},        {"ab:c", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsAbsolutePackValue(c.value), c.absolute) << c.value;
    }
}

TEST(PathTest, TrimRemovesTheSixWhiteSpaceCharacters) {
    EXPECT_EQ(Trim(" \t\r\n\v\fa b\f\v\n\r\t "), "a b");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim("\xa0x\xa0"), "\xa0x\xa0");
}

}  // namespace
}  // namespace ostrake
