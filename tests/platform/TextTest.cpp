/*
 * Runs one table of texts through both OneLine, which returns the escaped text, and AppendOneLine,
 * which adds it to an existing string, so the two must agree on every row.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"

namespace ostrake {
namespace {

TEST(TextTest, OneLineWritesEachControlCharacterButTheTabAsEscapes) {
    // Rows place control characters around eight-byte word edges: in "0123456\r89" the \r is byte
    // 7, the last of the first word, while \x01 after "01234567" is byte 8, the first of the
    // second.
    static const struct {
        const char* name;
        // A std::string, since a row with a nul byte needs its length given (11); a plain literal
        // would end at "ab".
        std::string text;
        std::string expected;
    } cases[] = {
        {"empty", "", ""},
        {"plain, shorter than a word", "abc", "abc"},
        {"plain, several words and a tail", "0123456789abcdefghij", "0123456789abcdefghij"},
        {"tab kept in a word", "0123\t567890", "0123\t567890"},
        {"line feed first", "\n1234567", "\\n1234567"},
        {"carriage return last of a word", "0123456\r89", "0123456\\r89"},
        {"first of the second word",
         "01234567\x01"
         "9",
         "01234567\\x019"},
        {"last byte of the text", "0123456789abcde\x1F", "0123456789abcde\\x1F"},
        {"delete within a word",
         "abc\x7F"
         "defghij",
         "abc\\x7Fdefghij"},
        {"bytes above 0x7F kept", "\xC3\xA9t\xC3\xA9 \xFF\x80\x81\xA0",
         "\xC3\xA9t\xC3\xA9 \xFF\x80\x81\xA0"},
        {"beside bytes above 0x7F", "\xFF\xFF\xFF\xFF\xFF\xFF\x1B\xFF",
         "\xFF\xFF\xFF\xFF\xFF\xFF\\x1B\xFF"},
        {"space and tilde are printable", std::string(" ~ ~ ~ ~ ~"), " ~ ~ ~ ~ ~"},
        {"a nul byte", std::string("ab\0cdefghij", 11), "ab\\x00cdefghij"},
        {"runs of escapes", "\r\n\r\n\r\n\r\n\r", "\\r\\n\\r\\n\\r\\n\\r\\n\\r"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OneLine(c.text), c.expected) << c.name;
        // Starts non-empty to check that the text already there is kept.
        std::string line = "> ";
        AppendOneLine(line, c.text);
        EXPECT_EQ(line, "> " + c.expected) << c.name;
    }
}

}  // namespace
}  // namespace ostrake
