/*
 * Checks how CLineReader cuts a file into lines, by writing given bytes to a temporary file and
 * collecting each piece until ReadLine returns false.
 */
#include "platform/LineReader.h"

#include <gtest/gtest.h>

#include "support/TestFiles.h"

namespace ostrake {
namespace {

std::vector<std::string> ReadAll(const std::string& bytes) {
    test::CTempDir dir;
    test::WriteBytes(dir / "f.txt", bytes);
    // The reader is declared after dir, so it is destroyed first and the file is closed before its
    // folder is cleaned up.
    std::unique_ptr<CLineReader> reader = CLineReader::Open(dir / "f.txt").file;
    std::vector<std::string> lines;
    std::string line;
    while (reader->ReadLine(line)) {
        lines.push_back(line);
    }
    return lines;
}

TEST(LineReaderTest, ReadsPiecesAsTextModeFgetsWould) {
    const std::string a256(256, 'a');
    // A piece holds at most 256 characters, with CR LF counted as one: 255 characters fit with
    // their line end, 256 push it into a piece of its own. A NUL cuts the piece it is in: a, NUL
    // and 254 d fill the first piece, which gives a, and the other 46 follow. Strings with a NUL
    // need an explicit length, and the 10 also takes in the literal's closing NUL, which is cut
    // after x.
    static const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty file", "", {}},
        {"LF lines", "one\ntwo\n", {"one\n", "two\n"}},
        {"CR LF is one line end", "one\r\ntwo\r\n", {"one\n", "two\n"}},
        {"lone CR stays", "a\rb\n", {"a\rb\n"}},
        {"CR at end of file stays", "a\r", {"a\r"}},
        {"no line end at the end", "last", {"last"}},
        {"blank lines", "\n\r\n", {"\n", "\n"}},
        {"256 characters then the line end alone", a256 + "\n", {a256, "\n"}},
        {"256 characters and CR LF", a256 + "\r\nx", {a256, "\n", "x"}},
        {"300 characters: 256 then 44",
         std::string(300, 'b') + "\n",
         {std::string(256, 'b'), std::string(44, 'b') + "\n"}},
        {"255 characters fit with their line end",
         std::string(255, 'c') + "\n",
         {std::string(255, 'c') + "\n"}},
        {"NUL alone is an empty line", std::string("\0\nx\n", 4), {"", "x\n"}},
        {"NUL cuts the line and its end", std::string(")\0junk\r\nx", 10), {")", "x"}},
        {"NUL cuts each piece only",
         "a" + std::string(1, '\0') + std::string(300, 'd') + "\n",
         {"a", std::string(46, 'd') + "\n"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadAll(c.bytes), c.lines) << c.name;
    }
}

TEST(LineReaderTest, MissingFileGivesNoReader) {
    test::CTempDir dir;
    EXPECT_EQ(CLineReader::Open(dir / "missing.txt").result.failure, FileFailure::Missing);
}

}  // namespace
}  // namespace ostrake
