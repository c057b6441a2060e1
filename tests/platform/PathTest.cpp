/*
 * Checks the path and text helpers on plain strings, without touching the disk: joining,
 * converting pack paths, cutting a folder off the front of a path, and trimming.
 */
#include "platform/Path.h"

#include <gtest/gtest.h>

#include "platform/Text.h"

namespace ostrake {
namespace {

TEST(PathTest, JoinsWithoutTestingTheFolder) {
    EXPECT_EQ(JoinPath("/cap", "Capture"), "/cap/Capture");
    EXPECT_EQ(JoinPath("/cap/", "Capture"), "/cap//Capture");
    // An empty folder still gets its separator, so the result is a path from the root.
    EXPECT_EQ(JoinPath("", "x"), "/x");
}

TEST(PathTest, PackPathsBecomeNativeAndAbsoluteValuesAreRecognised) {
    EXPECT_EQ(NativePackPath("tex\\lvl1\\page"), "tex/lvl1/page");
    // A value is absolute when it starts with a slash, a backslash, or one letter and a colon. In
    // ab:c the colon comes third, so it is not.
    static const struct {
        const char* value;
        bool absolute;
    } cases[] = {{"C:\\tex", true}, {"c:", true}, {"/srv/tex", true}, {"\\tex", true},
                 {"tex\\", false},  {"t", false}, {"", false},        {"ab:c", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsAbsolutePackValue(c.value), c.absolute) << c.value;
    }
}

TEST(PathTest, PathBelowAFolderIsFoundOnlyWhenItStaysInside) {
    static const struct {
        const char* path;
        const char* folder;
        const char* below;  // null: not below
    } cases[] = {
        {"PACK/KEY/a.bmp", "PACK", "KEY/a.bmp"},
        {"PACK//etc/shadow", "PACK", "etc/shadow"},
        {"PACK/", "PACK", ""},
        {"/srv/pack/x", "/srv/pack/", "x"},
        {"PACK/../other/x.png", "PACK", nullptr},
        {"PACK/KEY/../../x", "PACK", nullptr},
        {"PACK/..x/y", "PACK", "..x/y"},
        {"PACKED/x", "PACK", nullptr},
        {"/etc/shadow", "PACK", nullptr},
    };
    for (const auto& c : cases) {
        const std::string collapsed = CollapseSeparators(c.path);
        // The path is cut in place and must stay unchanged on refusal. PACK//etc/shadow collapses
        // to PACK/etc/shadow and loses PACK/. The slash added to the folder keeps PACKED/x out,
        // while ..x is an ordinary name and not a step upwards.
        std::string below = collapsed;
        EXPECT_EQ(CutPathBelow(below, CollapseSeparators(std::string(c.folder) + "/")),
                  c.below != nullptr)
            << c.path;
        EXPECT_EQ(below, c.below ? c.below : collapsed) << c.path;
    }
    EXPECT_EQ(CollapseSeparators("//a///b/"), "/a/b/");
}

TEST(PathTest, TrimRemovesTheSixWhiteSpaceCharacters) {
    EXPECT_EQ(Trim(" \t\r\n\v\fa b\f\v\n\r\t "), "a b");
    EXPECT_EQ(Trim("   "), "");
    // 0xA0 is a space in some single-byte character sets, but Trim must leave it alone.
    EXPECT_EQ(Trim("\xa0x\xa0"), "\xa0x\xa0");
}

}  // namespace
}  // namespace ostrake
