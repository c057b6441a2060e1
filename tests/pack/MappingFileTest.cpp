/*
 * Exercises CMappingFile on packs written to temporary folders: how mapping files turn page keys
 * into folders, how links resolve, and which files supply a page's rectangles. The tests that need
 * a pack build it, call ReadFolder and then ask for page paths, textures or page keys; ReadFolder
 * comes first because the answers rest on the mapping and equivalence files it loads. The last
 * tests look at what the object remembers, by counting folder listings through a replaced file
 * system and by creating a page folder after its lookup.
 */
#include "pack/MappingFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "pack/PackFormat.h"
#include "support/ForwardingFileSystem.h"
#include "support/PackBuilder.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

using test::CPackBuilder;

// 32 upper-case hexadecimal digits, the form a folder name needs to count as a page without a
// mapping or equivalence entry.
const std::string kA(32, 'A');
const std::string kB(32, 'B');
const std::string kC(32, 'C');
const std::string kD(32, 'D');

// Builds one member line of an equivalence group. An empty page gives a line that starts with the
// backslash, which some cases rely on.
std::string Entry(const std::string& page, const std::string& rect) {
    return page + "\\" + rect;
}

// "<P>" in an expected text stands for the pack folder.
std::string Expand(const std::string& text, const std::string& pack) {
    return test::ReplaceAll(text, "<P>", pack);
}

// Turns entries into "box path" texts in their given order, so that a comparison checks order as
// well as content and a failure prints readable lines.
std::vector<std::string> Describe(const std::vector<CTexEntry>& entries) {
    std::vector<std::string> texts;
    for (const CTexEntry& entry : entries) {
        texts.push_back(entry.box.Text() + " " + entry.path);
    }
    return texts;
}

TEST(MappingFileTest, KeyFromDigestWritesTwoUpperCaseDigitsPerByteInOrder) {
    // Value-initialised to zero: bytes 3 to 14 are not set below and account for the 24 zeros in
    // the expected key.
    Md5Digest digest{};
    digest[0] = 0x00;
    digest[1] = 0xAB;
    // A value below 0x10 has to keep its leading zero, or the key would come out shorter than 32
    // digits.
    digest[2] = 0x0F;
    digest[15] = 0xfe;
    EXPECT_EQ(CMappingFile::KeyFromDigest(digest), "00AB0F" + std::string(24, '0') + "FE");
}

TEST(MappingFileTest, DigestLookupsUseTheKeyFolder) {
    test::CTempDir dir;
    Md5Digest digest{};
    // Sixteen bytes of 0xAA are written as 32 times 'A', which is kA, so the digest leads to the
    // folder created below.
    digest.fill(0xAA);
    CPackBuilder pack(dir.Path());
    pack.AddFile(kA + "/(0--8)(0--8).bmp");
    CMappingFile mapping;
    mapping.ReadFolder(pack.Path());
    EXPECT_EQ(mapping.GetPageFolder(digest), pack / kA);
    EXPECT_EQ(Describe(mapping.FindTextures(digest)),
              std::vector<std::string>{"(0--8)(0--8) " + pack / kA + "/(0--8)(0--8).bmp"});
}

// Later backslashes stay in the rectangle part. Without a backslash the whole name is the page and
// the rectangle is empty, so a bare page name is still usable.
TEST(MappingFileTest, SplitNameCutsAtTheFirstBackslash) {
    static const struct {
        const char* name;
        const char* page;
        const char* rect;
    } cases[] = {
        {"KEY\\(0--8)(0--8)", "KEY", "(0--8)(0--8)"},
        {"a\\b\\c", "a", "b\\c"},
        {"noslash", "noslash", ""},
        {"\\(0--8)(0--8)", "", "(0--8)(0--8)"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const CEntryName name = SplitName(c.name);
        EXPECT_EQ(name.page, c.page) << c.name;
        EXPECT_EQ(name.rect, c.rect) << c.name;
    }
}

TEST(MappingFileTest, MappingLinesGivePageRootAndFolder) {
    // 3 + 253 characters fill the first piece of 256, so "L g" opens the second piece of 3 + 41 =
    // 44 and becomes an entry of its own. Read as one line, the text would have four tokens and be
    // no entry.
    const std::string longLine =
        "K f" + std::string(253, ' ') + "L g" + std::string(41, ' ');  // 300 characters
    static const struct {
        const char* name;
        // Kept apart from the lines because cases vary it: more text after the magic is accepted,
        // while a lower-case magic makes the whole file count for nothing.
        std::string header;
        // The root has to be upper case and start its line; with no such line, bases and entries
        // have no effect. Once a root is set, "ROOT: other" is an ordinary two-token entry with
        // the key "ROOT:", while "ROOT:other" is a single token and is dropped. Comments are cut
        // off before any of this.
        std::vector<std::string> lines;
        // A key without an entry falls back to the root <P>/ and the folder <P>/ plus the key.
        // Cases of ignored lines expect these values to show that nothing was taken from the file.
        std::string key;
        // Excludes the base even where one is set, because link targets are resolved against the
        // root alone.
        std::string root;  // "<P>" is the pack folder
        std::string folder;
    } cases[] = {
        {"entries without a root contribute nothing",
         "ORVELT TEXTURE MAPPING",
         {"K page1"},
         "K",
         "<P>/",
         "<P>/K"},
        {"relative root and base are joined as written",
         "ORVELT TEXTURE MAPPING",
         {"ROOT: tex\\", "BASE: lvl1\\", "K page1"},
         "K",
         "<P>/tex/",
         "<P>/tex/lvl1/page1"},
        {"a root without trailing separator is joined with no separator",
         "ORVELT TEXTURE MAPPING",
         {"ROOT: tex", "K page1"},
         "K",
         "<P>/tex",
         "<P>/texpage1"},
        {"a drive letter root is absolute",
         "ORVELT TEXTURE MAPPING",
         {"ROOT: C:\\packs\\", "K page1"},
         "K",
         "C:/packs/",
         "C:/packs/page1"},
        {"a leading separator root is absolute",
         "ORVELT TEXTURE MAPPING",
         {"ROOT:\t/abs/ ", "K page1"},
         "K",
         "/abs/",
         "/abs/page1"},
        {"a one-character root is relative",
         "ORVELT TEXTURE MAPPING",
         {"ROOT: x", "K \\page1"},
         "K",
         "<P>/x",
         "<P>/x/page1"},
        {"an absolute base leaves the root",
         "ORVELT TEXTURE MAPPING",
         {"ROOT: tex\\", "BASE: D:\\b\\", "K page1"},
         "K",
         "<P>/tex/",
         "D:/b/page1"},
        {"every base is taken relative to the root",
         "ORVELT TEXTURE MAPPING",
         {"ROOT: r\\", "BASE: one\\", "BASE: two\\", "K f"},
         "K",
         "<P>/r/",
         "<P>/r/two/f"},
        {"base, lower-case and indented roots are no directives before the root",
         "ORVELT TEXTURE MAPPING",
         {"BASE: b\\", "root: low\\", " ROOT: blank\\", "K early"},
         "K",
         "<P>/",
         "<P>/K"},
        {"a later root line with a blank is an entry for ROOT:",
         "ORVELT TEXTURE MAPPING",
         {"ROOT: r\\", "BASE: b\\", "ROOT: other"},
         "ROOT:",
         "<P>/r/",
         "<P>/r/b/other"},
        {"a later root line without a blank is one token",
         "ORVELT TEXTURE MAPPING",
         {"ROOT: r\\", "ROOT:other"},
         "ROOT:",
         "<P>/",
         "<P>/ROOT:"},
        {"three tokens are no entry",
         "ORVELT TEXTURE MAPPING",
         {"ROOT: r\\", "K f extra"},
         "K",
         "<P>/",
         "<P>/K"},
        {"comments are cut before directives and tokens",
         "ORVELT TEXTURE MAPPING",
         {"// heading", "ROOT: r\\ // the root", "K\tf // two tokens"},
         "K",
         "<P>/r/",
         "<P>/r/f"},
        {"a later entry wins",
         "ORVELT TEXTURE MAPPING",
         {"ROOT: r\\", "K first", "K second"},
         "K",
         "<P>/r/",
         "<P>/r/second"},
        {"a 300-character line is read as 256 and 44 characters",
         "ORVELT TEXTURE MAPPING",
         {"ROOT: r\\", longLine},
         "L",
         "<P>/r/",
         "<P>/r/g"},
        {"the magic may be followed by more text",
         "ORVELT TEXTURE MAPPING v2",
         {"ROOT: r\\", "K f"},
         "K",
         "<P>/r/",
         "<P>/r/f"},
        {"a lower-case magic is no mapping file",
         "orvelt texture mapping",
         {"ROOT: r\\", "K f"},
         "K",
         "<P>/",
         "<P>/K"},
    };
    for (const auto& c : cases) {
        test::CTempDir dir;
        CPackBuilder pack(dir.Path());
        // The header has to be the first line of the file, so it is written before the lines of
        // the case.
        pack.AddFile("map.txt", test::CrLfLines({c.header}) + test::CrLfLines(c.lines));
        CMappingFile mapping;
        mapping.ReadFolder(pack.Path());
        std::string root;
        std::string folder;
        mapping.GetPagePaths(c.key, root, folder);
        EXPECT_EQ(root, Expand(c.root, pack.Path())) << c.name;
        EXPECT_EQ(folder, Expand(c.folder, pack.Path())) << c.name;
    }
}

TEST(MappingFileTest, MappingFilesAreReadInNameOrderEachWithItsOwnRoot) {
    test::CTempDir dir;
    CPackBuilder pack(dir.Path());
    // M is mapped here and again in c.map; the file later in name order wins, with its own root
    // s/.
    pack.AddMapping("a.map", {"ROOT: r\\", "K a", "M a"});
    // If the root of a.map carried over, K would move to r/b; the test expects it to stay at r/a.
    pack.AddMapping("b.map", {"K b"});  // no root of its own: contributes nothing
    pack.AddMapping("c.map", {"ROOT: s\\", "M c"});
    CMappingFile mapping;
    mapping.ReadFolder(pack.Path());
    std::string root;
    std::string folder;
    mapping.GetPagePaths("K", root, folder);
    EXPECT_EQ(folder, pack / "r/a");
    mapping.GetPagePaths("M", root, folder);
    EXPECT_EQ(root, pack / "s/");
    EXPECT_EQ(folder, pack / "s/c");
}

// A value counts as empty after the comment is cut and blanks and tabs are trimmed, so "ROOT:  \t
// // nothing" fails like a bare "ROOT:". The failure comes out of ReadFolder, before any lookup.
TEST(MappingFileTest, EmptyRootOrBaseValueIsAnInvalidMappingNamingTheFile) {
    static const struct {
        const char* name;
        std::vector<std::string> lines;
        const char* what;
    } cases[] = {
        {"empty root", {"ROOT:"}, "empty ROOT: value"},
        {"blank root before a comment", {"ROOT:  \t // nothing"}, "empty ROOT: value"},
        {"blank base", {"ROOT: r\\", "BASE: \t"}, "empty BASE: value"},
    };
    for (const auto& c : cases) {
        test::CTempDir dir;
        CPackBuilder pack(dir.Path());
        const std::string path = pack.AddMapping("map.txt", c.lines);
        CMappingFile mapping;
        try {
            mapping.ReadFolder(pack.Path());
            // Reached only if ReadFolder returns normally. An exception of another type would
            // leave the test body and be reported by the test framework.
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const CInvalidMappingError& error) {
            EXPECT_EQ(std::string(error.what()), "Invalid mapping file " + path + ": " + c.what)
                << c.name;
        }
    }
}

TEST(MappingFileTest, LinksResolveAgainstTheRootOnlyUnderTheListModel) {
    static const struct {
        const char* name;
        // The magic has to stand at the very start in upper case, colon included: "TLNK" alone is
        // too short, and an image with the same text further in is no link. The target ends at the
        // line end, so "more" on a second line is not part of it.
        std::string content;
        bool isLink;
    } cases[] = {
        {"trimmed link target", "TLNK:  sub\\img.bmp \t\r\nmore\r\n", true},
        {"link without line end", "TLNK:img.bmp", true},
        {"image", "BM\x10TLNK:img.bmp", false},
        {"lower-case magic", "tlnk:img.bmp\r\n", false},
        {"shorter than the magic", "TLNK", false},
    };
    for (const auto& c : cases) {
        test::CTempDir dir;
        const std::string path = dir / "(0--8)(0--8).bmp";
        test::WriteBytes(path, c.content);
        // Derives the expected target from the content. The value is computed for the non-link
        // cases too, but the check below then expects the path itself.
        const std::string target =
            c.content.find("sub") != std::string::npos ? "R/sub/img.bmp" : "R/img.bmp";
        EXPECT_EQ(CMappingFile().ResolveLink(path, "R/"), c.isLink ? target : path) << c.name;
        // The checking variant hands back the file's own path even for a link, which is why a
        // repeat log names link files as themselves.
        EXPECT_EQ(CMappingFileCheck().ResolveLink(path, "R/"), path) << c.name;
    }
    // A file that cannot be read is treated as no link: its path comes back unchanged and nothing
    // is thrown.
    EXPECT_EQ(CMappingFile().ResolveLink(std::string("/no/such/file"), "R/"), "/no/such/file");
}

using PackSetup = void (*)(CPackBuilder&);

// The result has two parts: the page's own files in name order, then at most one borrowed file for
// each of its entries in the groups. A borrowed entry carries the borrowing page's rectangle with
// the lender's path.
TEST(MappingFileTest, FindTexturesGivesOwnFilesThenBorrowedOnes) {
    static const struct {
        const char* name;
        PackSetup setup;
        std::string key;
        std::vector<std::string> expected;  // "box path", "<P>" the pack folder
    } cases[] = {
        {"bmp and png of one rectangle give two entries in name order",
         [](CPackBuilder& p) {
             // Added before the .bmp but expected after it, so the order cannot depend on creation
             // or on the raw listing.
             p.AddFile(kA + "/(0--8)(0--8).png");
             p.AddFile(kA + "/(0--8)(0--8).bmp");
             // Neither this name nor the next is two ranges of the form (a--b): one has no ranges,
             // the other has "(8)" for its second. Both are left out without an error.
             p.AddFile(kA + "/Complete.bmp");
             p.AddFile(kA + "/(0--8)(8).bmp");
         },
         kA,
         {"(0--8)(0--8) <P>/" + kA + "/(0--8)(0--8).bmp",
          "(0--8)(0--8) <P>/" + kA + "/(0--8)(0--8).png"}},
        {"a name without extension is a texture file",
         [](CPackBuilder& p) { p.AddFile(kA + "/(0--8)(0--16)"); },
         kA,
         {"(0--8)(0--16) <P>/" + kA + "/(0--8)(0--16)"}},
        {"a missing page folder supplies nothing", [](CPackBuilder&) {}, kA, {}},
        {"a mapping entry replaces the key folder",
         [](CPackBuilder& p) {
             // Once a key is mapped, its key folder is no longer looked at: the file placed there
             // is expected to be missing from the result.
             p.AddMapping("map.txt", {"ROOT: m\\", kA + " pageA"});
             p.AddFile(kA + "/(0--8)(0--8).bmp");
             p.AddFile("m/pageA/(8--16)(0--8).bmp");
         },
         kA,
         {"(8--16)(0--8) <P>/m/pageA/(8--16)(0--8).bmp"}},
        {"a link is followed with the default root",
         [](CPackBuilder& p) { p.AddLink(kA + "/(0--8)(0--8).bmp", "  img\\a.bmp  "); },
         kA,
         {"(0--8)(0--8) <P>/img/a.bmp"}},
        {"a link is followed with the mapped root",
         [](CPackBuilder& p) {
             // The link target is joined to the root r/ and not to the base or the page folder,
             // giving r/img/x.bmp instead of r/pages/img/x.bmp.
             p.AddMapping("map.txt", {"ROOT: r\\", "BASE: pages\\", kA + " a"});
             p.AddLink("r/pages/a/(0--8)(0--8).bmp", "img\\x.bmp");
         },
         kA,
         {"(0--8)(0--8) <P>/r/img/x.bmp"}},
        {"an entry borrows from the first member with a file",
         [](CPackBuilder& p) {
             // D has no file and is passed over, B lends, and C is not used because one lender is
             // enough. The result pairs A's (0--8)(0--8) with B's file named (8--16)(0--8).
             p.AddEquiv("equiv.txt", {{Entry(kA, "(0--8)(0--8)"), Entry(kD, "(0--4)(0--4)"),
                                       Entry(kB, "(8--16)(0--8)"), Entry(kC, "(16--24)(0--8)")}});
             p.AddFile(kB + "/(8--16)(0--8).bmp");
             p.AddFile(kC + "/(16--24)(0--8).png");
         },
         kA,
         {"(0--8)(0--8) <P>/" + kB + "/(8--16)(0--8).bmp"}},
        {"the first lender borrows from the next lender",
         [](CPackBuilder& p) {
             // B is the first member with a file but cannot borrow from itself, so it takes the
             // next one, C. Its own file stays in front.
             p.AddEquiv("equiv.txt", {{Entry(kA, "(0--8)(0--8)"), Entry(kB, "(8--16)(0--8)"),
                                       Entry(kC, "(16--24)(0--8)")}});
             p.AddFile(kB + "/(8--16)(0--8).bmp");
             p.AddFile(kC + "/(16--24)(0--8).png");
         },
         kB,
         {"(8--16)(0--8) <P>/" + kB + "/(8--16)(0--8).bmp",
          "(8--16)(0--8) <P>/" + kC + "/(16--24)(0--8).png"}},
        {"a sole lender keeps only its own file",
         [](CPackBuilder& p) {
             // A supplies no file, so nobody is left for B to borrow from, and its own file must
             // not come back as a borrowed one.
             p.AddEquiv("equiv.txt", {{Entry(kA, "(0--8)(0--8)"), Entry(kB, "(8--16)(0--8)")}});
             p.AddFile(kB + "/(8--16)(0--8).bmp");
         },
         kB,
         {"(8--16)(0--8) <P>/" + kB + "/(8--16)(0--8).bmp"}},
        {"a later lender keeps its own file and borrows the first lender's",
         [](CPackBuilder& p) {
             // Member order decides who lends: B comes before C, so C borrows from B, just as A
             // would.
             p.AddEquiv("equiv.txt", {{Entry(kA, "(0--8)(0--8)"), Entry(kB, "(8--16)(0--8)"),
                                       Entry(kC, "(16--24)(0--8)")}});
             p.AddFile(kB + "/(8--16)(0--8).bmp");
             p.AddFile(kC + "/(16--24)(0--8).png");
         },
         kC,
         {"(16--24)(0--8) <P>/" + kC + "/(16--24)(0--8).png",
          "(16--24)(0--8) <P>/" + kB + "/(8--16)(0--8).bmp"}},
        {"an entry repeated in its group does not lend to itself",
         [](CPackBuilder& p) {
             // The second mention of A must be recognised as the same entry; otherwise A's own
             // file would appear twice and B's not at all.
             p.AddEquiv("equiv.txt", {{Entry(kA, "(0--8)(0--8)"), Entry(kA, "(0--8)(0--8)"),
                                       Entry(kB, "(0--8)(0--8)")}});
             p.AddFile(kA + "/(0--8)(0--8).bmp");
             p.AddFile(kB + "/(0--8)(0--8).bmp");
         },
         kA,
         {"(0--8)(0--8) <P>/" + kA + "/(0--8)(0--8).bmp",
          "(0--8)(0--8) <P>/" + kB + "/(0--8)(0--8).bmp"}},
        {"a borrowed link is followed with the member's root",
         [](CPackBuilder& p) {
             // Only B is mapped, so A has the default root. Resolving the borrowed link with A's
             // root would give <P>/img.bmp instead of <P>/other/img.bmp.
             p.AddMapping("map.txt", {"ROOT: other\\", kB + " b"});
             p.AddEquiv("equiv.txt",
                        {{Entry(kA, "(0--8)(0--8)"), "  " + Entry(kB, "(0--8)(0--8)") + " \t"}});
             p.AddLink("other/b/(0--8)(0--8).bmp", "img.bmp");
         },
         kA,
         {"(0--8)(0--8) <P>/other/img.bmp"}},
        {"borrowed entries follow own files in entry order",
         [](CPackBuilder& p) {
             // The groups are written with (8--16) first, yet the borrowed (0--8) is expected
             // first: the order follows the entries, not the file. The own (64--72) still precedes
             // both.
             p.AddEquiv("equiv.txt", {{Entry(kA, "(8--16)(0--8)"), Entry(kB, "(1--2)(1--2)")},
                                      {Entry(kA, "(0--8)(0--8)"), Entry(kB, "(3--4)(3--4)")}});
             p.AddFile(kA + "/(64--72)(0--8).bmp");
             p.AddFile(kB + "/(1--2)(1--2).bmp");
             p.AddFile(kB + "/(3--4)(3--4).bmp");
         },
         kA,
         {"(64--72)(0--8) <P>/" + kA + "/(64--72)(0--8).bmp",
          "(0--8)(0--8) <P>/" + kB + "/(3--4)(3--4).bmp",
          "(8--16)(0--8) <P>/" + kB + "/(1--2)(1--2).bmp"}},
        {"groups of different equivalence files stay apart",
         [](CPackBuilder& p) {
             // If groups were numbered alike in both files and merged, A would wrongly borrow D's
             // file.
             p.AddEquiv("a.txt", {{Entry(kA, "(0--8)(0--8)"), Entry(kB, "(0--8)(0--8)")}});
             p.AddEquiv("b.txt", {{Entry(kC, "(0--8)(0--8)"), Entry(kD, "(0--8)(0--8)")}});
             p.AddFile(kD + "/(0--8)(0--8).bmp");
         },
         kA,
         {}},
        {"a group left open at the end of its file stays apart",
         [](CPackBuilder& p) {
             // Written as raw lines so that the group opened by BeginEquiv is not closed. It must
             // end with its file, or the members of b.txt would join it and D would lend to A.
             p.AddFile("a.txt", test::CrLfLines({"ORVELT TEXTURE EQUIV", "BeginEquiv",
                                                 Entry(kA, "(0--8)(0--8)")}));
             p.AddEquiv("b.txt", {{Entry(kC, "(0--8)(0--8)"), Entry(kD, "(0--8)(0--8)")}});
             p.AddFile(kD + "/(0--8)(0--8).bmp");
         },
         kA,
         {}},
        {"an entry of a longer page name is not the key's",
         [](CPackBuilder& p) {
             // This page name begins with the whole of the key, so a search for the key as a bare
             // prefix would find it. The match has to include the backslash after the page.
             p.AddEquiv("equiv.txt",
                        {{Entry(kA + "_old", "(0--8)(0--8)"), Entry(kB, "(0--8)(0--8)")}});
             p.AddFile(kB + "/(0--8)(0--8).bmp");
         },
         kA,
         {}},
        {"a member with an empty page part lends nothing",
         [](CPackBuilder& p) {
             // An empty page would lead to the pack folder itself, where the file added below has
             // a matching name. It must not be lent all the same.
             p.AddEquiv("equiv.txt", {{Entry("", "(0--8)(0--8)"), Entry(kA, "(0--8)(0--8)")}});
             p.AddFile("(0--8)(0--8).bmp");
         },
         kA,
         {}},
        {"an entry whose rectangle is not the notation borrows nothing",
         [](CPackBuilder& p) {
             // "big" gives no box to report, so A gets nothing even though B has a file to lend.
             p.AddEquiv("equiv.txt", {{Entry(kA, "big"), Entry(kB, "(0--8)(0--8)")}});
             p.AddFile(kB + "/(0--8)(0--8).bmp");
         },
         kA,
         {}},
        {"the member's file is matched literally",
         [](CPackBuilder& p) {
             // Taken as a wildcard, the '?' would match the 8 in B's (0--8)(0--8).bmp. It has to
             // be compared as an ordinary character.
             p.AddEquiv("equiv.txt", {{Entry(kA, "(0--8)(0--8)"), Entry(kB, "(0--8)(0--?)")},
                                      {Entry(kA, "(8--16)(0--8)"), Entry(kB, "(8--16)(0--8)")}});
             p.AddFile(kB + "/(0--8)(0--8).bmp");
             // The name may go on after the rectangle only with an extension. "-old.bmp" here and
             // the "x" of the next file make both names something else, so B lends neither.
             p.AddFile(kB + "/(8--16)(0--8)-old.bmp");
             p.AddFile(kB + "/(8--16)(0--8)x");
         },
         kA,
         {}},
        {"the member's first file in name order is borrowed",
         [](CPackBuilder& p) {
             p.AddEquiv("equiv.txt", {{Entry(kA, "(0--8)(0--8)"), Entry(kB, "(0--8)(0--8)")}});
             // '-' sorts before '.', so this is B's first name, but it is no match for the
             // rectangle. Of the two that match, .bmp comes before .png.
             p.AddFile(kB + "/(0--8)(0--8)-a.bmp");
             p.AddFile(kB + "/(0--8)(0--8).png");
             p.AddFile(kB + "/(0--8)(0--8).bmp");
         },
         kA,
         {"(0--8)(0--8) <P>/" + kB + "/(0--8)(0--8).bmp"}},
        {"a member's file without extension is found first",
         [](CPackBuilder& p) {
             // The bare name is the beginning of the other one and so sorts before it, which makes
             // it the file that is borrowed.
             p.AddEquiv("equiv.txt", {{Entry(kA, "(0--8)(0--8)"), Entry(kB, "(0--8)(0--8)")}});
             p.AddFile(kB + "/(0--8)(0--8).bmp");
             p.AddFile(kB + "/(0--8)(0--8)");
         },
         kA,
         {"(0--8)(0--8) <P>/" + kB + "/(0--8)(0--8)"}},
    };
    for (const auto& c : cases) {
        test::CTempDir dir;
        CPackBuilder pack(dir.Path());
        c.setup(pack);
        CMappingFile mapping;
        mapping.ReadFolder(pack.Path());
        std::vector<std::string> expected;
        for (const std::string& text : c.expected) {
            expected.push_back(Expand(text, pack.Path()));
        }
        // Compares whole lists, so a surplus entry or a wrong order fails as well as a missing
        // one.
        EXPECT_EQ(Describe(mapping.FindTextures(c.key)), expected) << c.name;
    }
}

TEST(MappingFileTest, PageKeysComeFromKeyFoldersMappingsAndEquivalencePages) {
    static const struct {
        const char* name;
        PackSetup setup;
        // When false, the pack folder is not created at all; reading a missing folder must give an
        // empty result instead of a failure.
        bool packExists;
        std::vector<std::string> expected;
    } cases[] = {
        {"an empty pack has no pages", [](CPackBuilder&) {}, true, {}},
        {"a missing pack has no pages", [](CPackBuilder&) {}, false, {}},
        {"only upper-case 32-digit hexadecimal folders are pages",
         [](CPackBuilder& p) {
             p.AddFolder(kA);
             // The names from here on each break one rule: lower case, 31 digits, 33 digits, 'G'
             // as no hexadecimal digit, and a plain file where a folder is needed.
             p.AddFolder(std::string(32, 'a'));
             p.AddFolder(std::string(31, 'B'));
             p.AddFolder(std::string(33, 'B'));
             p.AddFolder(std::string(32, 'G'));
             p.AddFile(kC);
         },
         true,
         {kA}},
        {"mapping keys and page parts of entries are pages, once each",
         [](CPackBuilder& p) {
             p.AddFolder(kB);
             // "zz" is a page although it is no hexadecimal name, because a mapping entry names
             // it. B is known as a folder, a mapping key and an entry's page, and must still
             // appear once.
             p.AddMapping("map.txt", {"ROOT: r\\", "zz f", kB + " f"});
             p.AddEquiv("equiv.txt",
                        {{Entry(kB, "(0--8)(0--8)"), Entry(kC, "(0--8)(0--8)"), "",
                          Entry("", "(1--2)(3--4)"), "noslash"},
                         {Entry(kC, "(8--16)(0--8)"), Entry(kA + "_old", "(0--8)(0--8)")}});
         },
         true,
         {kA + "_old", kB, kC, "noslash", "zz"}},
        {"page parts that sort otherwise than their entries",  // '-' sorts before '\\'
         [](CPackBuilder& p) {
             // Sorted as entries, "p-2\..." comes before "p\...", but as pages "p" comes before
             // "p-2". The keys therefore have to be sorted after the rectangle is cut off.
             p.AddEquiv("equiv.txt", {{Entry("p", "(0--8)(0--8)"), Entry("p-2", "(0--8)(0--8)"),
                                       Entry("p", "(8--16)(0--8)")}});
         },
         true,
         {"p", "p-2"}},
    };
    for (const auto& c : cases) {
        test::CTempDir dir;
        // No builder is made for the missing pack, as adding to one would create the folder.
        const std::string folder = c.packExists ? dir.Path() : dir / "missing";
        if (c.packExists) {
            CPackBuilder pack(folder);
            c.setup(pack);
        }
        CMappingFile mapping;
        mapping.ReadFolder(folder);
        EXPECT_EQ(mapping.GetPageKeys(), c.expected) << c.name;
    }
}

TEST(MappingFileTest, PagesAsGivenFindWhatTheirKeysFind) {
    // Pages known several ways at once: a mapping entry over a key folder of the same name, a
    // folder that is no key folder but an entry's page, a page named bare and with rectangles,
    // page parts out of their entries' order.
    test::CTempDir dir;
    CPackBuilder pack(dir.Path());
    pack.AddFile(kA + "/(0--8)(0--8).bmp");
    pack.AddFile(kB + "/(0--8)(0--8).bmp");
    pack.AddFile("elsewhere/(8--16)(0--8).bmp");
    // The folder "." makes B's page elsewhere/ itself, so the file added to B's key folder must
    // not be found by either lookup.
    pack.AddMapping("map.txt", {"ROOT: elsewhere\\", kB + " .", "zz x"});
    pack.AddFile("low/(0--8)(0--8).bmp");
    pack.AddFile("p-2/(0--8)(0--8).bmp");
    // "abc" without a rectangle sorts next to its own entry and before "abcd", which tests that a
    // page's range of entries starts and ends in the right place.
    pack.AddEquiv("equiv.txt", {{Entry(kA, "(0--8)(0--8)"), Entry("low", "(0--8)(0--8)"), "abc",
                                 Entry("abc", "(0--8)(0--8)"), Entry("abcd", "(0--8)(0--8)")},
                                {Entry("p", "(0--8)(0--8)"), Entry("p-2", "(0--8)(0--8)"),
                                 Entry(kC, "(8--16)(0--8)"), Entry(kB, "(8--16)(0--8)")}});
    // Two objects are used so that whatever one kind of lookup remembers cannot supply the answer
    // to the other.
    CMappingFile byPage;
    byPage.ReadFolder(pack.Path());
    CMappingFile byKey;
    byKey.ReadFolder(pack.Path());
    const std::vector<CPackPage> pages = byPage.GetPages();
    // Has to stop the test on a mismatch, because the loop indexes both lists by the same
    // position.
    ASSERT_EQ(pages.size(), byKey.GetPageKeys().size());
    std::size_t found = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].key, byKey.GetPageKeys()[i]);
        const std::vector<std::string> entries = Describe(byPage.FindTextures(pages[i]));
        EXPECT_EQ(entries, Describe(byKey.FindTextures(pages[i].key))) << pages[i].key;
        found += entries.size();
    }
    // Keeps the comparison from passing with both lists empty for each page.
    EXPECT_GE(found, 8u);
}

// Counts the listings of every folder, passing all calls on to the real file system.
class CCountingFileSystem : public test::CForwardingFileSystem {
public:
    CFileResult ListFolder(const std::string& path, std::vector<CFolderEntry>& entries) override {
        // Counted before the call, so listing a folder that does not exist would show up here too.
        ++m_listings[path];
        return GetRealFileSystem().ListFolder(path, entries);
    }

    std::map<std::string, int> m_listings;
};

TEST(MappingFileTest, EachFolderIsListedOnceWhateverTheLookups) {
    test::CTempDir dir;
    CPackBuilder pack(dir.Path());
    std::vector<std::string> group{Entry(kB, "(0--8)(0--8)")};
    // Twenty pages with two entries each, plus the one of B, make a group of 41. Looking up the
    // lender afresh for each entry would list B's folder again and again.
    for (int i = 0; i < 20; ++i) {
        // 32 digits and the terminating null; "%032X" pads with zeros, so 19 becomes thirty zeros
        // followed by 13.
        char key[33];
        std::snprintf(key, sizeof key, "%032X", i);
        group.push_back(Entry(key, "(0--8)(0--8)"));
        group.push_back(Entry(key, "(8--16)(0--8)"));
    }
    pack.AddEquiv("equiv.txt", {group});
    pack.AddFile(kB + "/(0--8)(0--8).bmp");

    CCountingFileSystem counting;
    // Put in place after the pack is written and before ReadFolder, so the listing of the pack
    // folder itself is counted.
    CScopedFileSystem scope(counting);
    CMappingFile mapping;
    mapping.ReadFolder(pack.Path());
    std::size_t borrowed = 0;
    for (const std::string& key : mapping.GetPageKeys()) {
        borrowed += mapping.FindTextures(key).size();
    }
    // Repeats a lookup the loop has already made; it must be answered without another listing.
    mapping.FindTextures(kB);
    // 40 entries each borrow B's file, and B adds its own once: 40 + 1 = 41.
    EXPECT_EQ(borrowed, 41u);
    // The pack and B: the 20 other pages have no folder, which the pack's listing shows.
    EXPECT_EQ(counting.m_listings.size(), 2u);
    for (const auto& listing : counting.m_listings) {
        EXPECT_EQ(listing.second, 1) << listing.first;
    }
}

TEST(MappingFileTest, PageFolderCreatedAfterItsLookupStillSuppliesNothing) {
    // A capture looks a page up, then creates its folder and writes "Complete.bmp" there.
    test::CTempDir dir;
    CPackBuilder pack(dir.Path());
    CMappingFile mapping;
    mapping.ReadFolder(pack.Path());
    EXPECT_TRUE(mapping.FindTextures(kA).empty());
    pack.AddFile(kA + "/Complete.bmp");
    // The earlier listing is remembered, so the new folder is not looked for again. The next
    // lookup uses a fresh object that does see it, and still finds nothing because "Complete.bmp"
    // names no rectangle.
    EXPECT_TRUE(mapping.FindTextures(kA).empty());
    CMappingFile fresh;
    fresh.ReadFolder(pack.Path());
    EXPECT_TRUE(fresh.FindTextures(kA).empty());
}

}  // namespace
}  // namespace ostrake
