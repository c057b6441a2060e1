/*
 * Checks reading, merging and writing of equivalence files, mostly with tables of small texts and
 * the groups they must give. A reading case writes its bytes to a temporary folder, reads them
 * into a CEquivSet and compares a snapshot of the groups, the next free number and the set's own
 * lookups. Larger random input is compared with a plain model of the merge rule that is fed the
 * same groups in the same order. The writer is checked byte by byte, by reading its output back,
 * and on paths where it must fail.
 */
#include "equiv/EquivFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/FileSystem.h"
#include "support/EquivText.h"
#include "support/ForwardingFileSystem.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

using Groups = std::map<std::int32_t, std::vector<std::string>>;

const std::string kMagic = "ORVELT TEXTURE EQUIV\n";

// Copies the views into strings, so two results can be compared without leaning on the set's
// storage. The order inside a group is kept and therefore tested, while the map sorts the groups
// by number.
Groups GroupsOf(const CEquivSet& set) {
    Groups groups;
    set.ForEachGroup([&](std::int32_t number, const std::vector<std::string_view>& entries) {
        groups[number].assign(entries.begin(), entries.end());
    });
    return groups;
}

// Every entry is in exactly one list, once, and GroupOf names that list's group.
void ExpectConsistent(const CEquivSet& set, const std::string& name) {
    // An entry listed in two groups would fail the GroupOf check in one of them, as GroupOf gives
    // one number. A repeat within one group, or an entry known but not listed, shows up as a
    // difference between this count and EntryCount.
    std::size_t entries = 0;
    set.ForEachGroup([&](std::int32_t number, const std::vector<std::string_view>& group) {
        EXPECT_FALSE(group.empty()) << name;
        EXPECT_LT(number, set.NextGroup()) << name;
        for (const std::string_view entry : group) {
            EXPECT_EQ(set.GroupOf(entry), number) << name << ": " << entry;
            ++entries;
        }
    });
    EXPECT_EQ(set.EntryCount(), entries) << name;
}

TEST(EquivFileTest, ReadingMergesGroupsByTheSharedEntryRule) {
    // Exactly as long as one piece the reader takes, so the line end that follows is left for the
    // next piece and gives an empty entry.
    const std::string a256(256, 'x');
    // The first entry fixes the number: its known group, or a new one. With {a, b} then {c, b}, c
    // opens group 1 and b pulls in group 0, giving {c, a, b}; number 0 is not used again, so the
    // next is 2. With {b, c} second, b is known, so c joins group 0 and the next number stays 1.
    // Texts with NUL bytes are built with an explicit length, since a plain literal would end at
    // the first NUL.
    static const struct {
        const char* name;
        std::string text;
        Groups groups;
        std::int32_t nextGroup;
    } cases[] = {
        {"second group absorbs the first",
         test::EquivInputText({{"a", "b"}, {"c", "b"}}),
         {{1, {"c", "a", "b"}}},
         2},
        {"group of a known first entry grows",
         test::EquivInputText({{"a", "b"}, {"b", "c"}}),
         {{0, {"a", "b", "c"}}},
         1},
        {"late link pulls an older group in",
         test::EquivInputText({{"a", "b"}, {"c", "d"}, {"d", "a"}}),
         {{1, {"c", "d", "a", "b"}}},
         2},
        {"repeat within a group is dropped",
         test::EquivInputText({{"a", "a", "b"}}),
         {{0, {"a", "b"}}},
         1},
        {"one-entry group is kept", test::EquivInputText({{"a"}}), {{0, {"a"}}}, 1},
        {"unrelated groups stay apart",
         test::EquivInputText({{"a", "b"}, {"c", "d"}}),
         {{0, {"a", "b"}}, {1, {"c", "d"}}},
         2},
        {"magic line alone", "ORVELT TEXTURE EQUIV", {}, 0},
        {"letters after the magic",
         "ORVELT TEXTURE EQUIVALENCES v2\nBeginEquiv\na\nb\nEndEquiv\n",
         {{0, {"a", "b"}}},
         1},
        {"empty group uses no number",
         kMagic + "BeginEquiv\nEndEquiv\nBeginEquiv\na\nEndEquiv\n",
         {{0, {"a"}}},
         1},
        {"end of file inside a group", kMagic + "BeginEquiv\na\nb", {{0, {"a", "b"}}}, 1},
        {"CR LF line ends",
         "ORVELT TEXTURE EQUIV\r\nBeginEquiv\r\na\r\nb\r\nEndEquiv\r\n",
         {{0, {"a", "b"}}},
         1},
        {"lines outside groups are ignored",
         kMagic + "stray\n\n  BeginEquiv\nbeginequiv\n; note\nBeginEquiv\na\nb\nEndEquiv\nc\n",
         {{0, {"a", "b"}}},
         1},
        {"markers followed by letters still count",
         kMagic + "BeginEquivalence group\na\nb\nEndEquivalence\nz\n",
         {{0, {"a", "b"}}},
         1},
        {"indented or lower-case markers inside a group are entries",
         kMagic + "BeginEquiv\na\n  EndEquiv\nendequiv\nBeginEquiv\nEndEquiv\n",
         {{0, {"a", "EndEquiv", "endequiv", "BeginEquiv"}}},
         1},
        {"blank lines are empty entries that join groups",
         kMagic + "BeginEquiv\na\n\nEndEquiv\nBeginEquiv\nb\n \t\nEndEquiv\n",
         {{1, {"b", "a", ""}}},
         2},
        {"case and inner spaces make different entries, outer blanks do not",
         kMagic + "BeginEquiv\na b\nA b\na  b\n\t a b \v\f\r\nEndEquiv\n",
         {{0, {"a b", "A b", "a  b"}}},
         1},
        {"a long line is read in pieces of 256",
         kMagic + "BeginEquiv\n" + std::string(300, 'y') + "\nEndEquiv\n",
         {{0, {std::string(256, 'y'), std::string(44, 'y')}}},
         1},
        {"a 256-character line is followed by its line end alone",
         kMagic + "BeginEquiv\n" + a256 + "\n",
         {{0, {a256, ""}}},
         1},
        {"a NUL byte ends its line",
         kMagic + "BeginEquiv\na\n" + std::string("\0junk\n)\0tail\na\0\n", 16) + "EndEquiv\n",
         {{0, {"a", "", ")"}}},
         1},
        {"a NUL before a marker hides it",
         kMagic + "BeginEquiv\na\n" + std::string("\0EndEquiv\n", 10) + "b\nEndEquiv\n",
         {{0, {"a", "", "b"}}},
         1},
        {"a piece that begins with a marker is a marker",
         kMagic + "BeginEquiv\n" + std::string(256, 'z') + "EndEquiv\nq\n",
         {{0, {std::string(256, 'z')}}},
         1},
    };
    for (const auto& c : cases) {
        test::CTempDir dir;
        test::WriteBytes(dir / "equiv.txt", c.text);
        test::CRecordingUi ui;
        CEquivSet set;
        EXPECT_TRUE(ReadEquivFile(dir / "equiv.txt", set, ui)) << c.name;
        EXPECT_TRUE(ui.m_messages.empty()) << c.name;
        EXPECT_EQ(GroupsOf(set), c.groups) << c.name;
        EXPECT_EQ(set.NextGroup(), c.nextGroup) << c.name;
        ExpectConsistent(set, c.name);
    }
}

TEST(EquivFileTest, RejectedFileLeavesTheSetUnchanged) {
    static const struct {
        const char* name;
        const char* text;  // null: no file
        const char* message;
    } cases[] = {
        {"missing file", nullptr, "Cannot open file"},
        {"empty file", "", "Not an equivalence file"},
        {"lower-case magic", "orvelt texture equiv\nBeginEquiv\na\nc\nEndEquiv\n",
         "Not an equivalence file"},
        {"indented magic", " ORVELT TEXTURE EQUIV\n", "Not an equivalence file"},
        {"magic cut short", "ORVELT TEXTURE EQUI\n", "Not an equivalence file"},
        {"magic on the second line", "\nORVELT TEXTURE EQUIV\n", "Not an equivalence file"},
    };
    for (const auto& c : cases) {
        test::CTempDir dir;
        test::WriteBytes(dir / "first.txt", test::EquivInputText({{"a", "b"}}));
        // Without a text no file is made, which must give the open error; an empty text makes a
        // file of no bytes, which must fail for its missing magic line instead.
        if (c.text != nullptr) {
            test::WriteBytes(dir / "second.txt", c.text);
        }
        test::CRecordingUi ui;
        CEquivSet set;
        // The set gets a group first, so that a rejected file has something to damage. The
        // lower-case case holds a and c: if it were accepted, c would turn up in group 0.
        ASSERT_TRUE(ReadEquivFile(dir / "first.txt", set, ui)) << c.name;
        EXPECT_FALSE(ReadEquivFile(dir / "second.txt", set, ui)) << c.name;
        EXPECT_EQ(ui.m_messages, std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(ui.m_kinds, std::vector<MessageKind>{MessageKind::Failure}) << c.name;
        EXPECT_EQ(GroupsOf(set), (Groups{{0, {"a", "b"}}})) << c.name;
        EXPECT_EQ(set.NextGroup(), 1) << c.name;
        ExpectConsistent(set, c.name);
    }
}

TEST(EquivFileTest, SecondFileContinuesTheNumbersOfTheFirst) {
    test::CTempDir dir;
    test::WriteBytes(dir / "1.txt", test::EquivInputText({{"a", "b"}, {"c", "d"}}));
    test::WriteBytes(dir / "2.txt", test::EquivInputText({{"e", "f"}, {"g", "b"}, {"d", "h"}}));
    test::CRecordingUi ui;
    CEquivSet set;
    ASSERT_TRUE(ReadEquivFile(dir / "1.txt", set, ui));
    ASSERT_TRUE(ReadEquivFile(dir / "2.txt", set, ui));
    // The first file leaves groups 0 and 1. Then e opens 2; g opens 3 and b pulls group 0 into it;
    // d is known, so h joins group 1. Number 0 is gone and 4 is next.
    EXPECT_EQ(GroupsOf(set), (Groups{{1, {"c", "d", "h"}}, {2, {"e", "f"}}, {3, {"g", "a", "b"}}}));
    EXPECT_EQ(set.NextGroup(), 4);
    EXPECT_EQ(set.GroupOf("x"), -1);
    ExpectConsistent(set, "two files");
}

// The merge rule as stated, relabelling every entry of an absorbed group.
class CPlainEquivSet {
public:
    void Read(const std::vector<std::vector<std::string>>& groups) {
        for (const auto& group : groups) {
            // -1 means no entry has been seen in this group; real numbers start at 0. An empty
            // group never leaves this state and so uses no number.
            std::int32_t current = -1;
            for (const std::string& e : group) {
                const auto known = m_entryGroup.find(e);
                if (current < 0) {
                    if (known != m_entryGroup.end()) {
                        current = known->second;
                    } else {
                        current = m_nextGroup++;
                        m_entryGroup[e] = current;
                        m_groups[current] = {e};
                    }
                } else if (known == m_entryGroup.end()) {
                    m_entryGroup[e] = current;
                    m_groups[current].push_back(e);
                } else if (known->second != current) {
                    // Copied because e is itself in the list being moved: the loop sets
                    // known->second to current, and erasing by it afterwards would delete the
                    // merged group instead of the old one.
                    const std::int32_t g = known->second;
                    for (const std::string& moved : m_groups[g]) {
                        m_entryGroup[moved] = current;
                        m_groups[current].push_back(moved);
                    }
                    m_groups.erase(g);
                }
            }
        }
    }

    Groups m_groups;
    std::map<std::string, std::int32_t> m_entryGroup;
    // Only goes up, so the number of an absorbed group is not given out again.
    std::int32_t m_nextGroup = 0;
};

TEST(EquivFileTest, ManyMergesGiveTheSameGroupsAsTheStatedRule) {
    // A fixed seed and plain % instead of a library distribution give the same groups with each
    // standard library.
    std::mt19937 random(7);
    std::vector<std::vector<std::vector<std::string>>> files(3);
    for (auto& file : files) {
        for (int g = 0; g < 300; ++g) {
            // One to six entries drawn from 700 names: with about 1050 draws a file, names recur
            // often and merges reach groups of earlier files too.
            std::vector<std::string> group(1 + random() % 6);
            for (std::string& entry : group) {
                entry = "K\\(" + std::to_string(random() % 700) + ")";
            }
            file.push_back(group);
        }
    }
    // A long chain: each group takes in everything before it.
    std::vector<std::vector<std::string>> chain;
    for (int i = 0; i < 200; ++i) {
        // The new name comes first and so opens a new group: {chain1, chain0}, then chain2 takes
        // in both, giving {chain2, chain1, chain0}. After 200 steps one group of 201 entries is
        // left.
        chain.push_back({"chain" + std::to_string(i + 1), "chain" + std::to_string(i)});
    }
    files.push_back(chain);

    test::CTempDir dir;
    test::CRecordingUi ui;
    CEquivSet set;
    CPlainEquivSet expected;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string name = "file " + std::to_string(i);
        test::WriteBytes(dir / name, test::EquivInputText(files[i]));
        ASSERT_TRUE(ReadEquivFile(dir / name, set, ui));
        expected.Read(files[i]);
        EXPECT_EQ(GroupsOf(set), expected.m_groups) << name;
        EXPECT_EQ(set.NextGroup(), expected.m_nextGroup) << name;
        ExpectConsistent(set, name);
    }
}

TEST(EquivFileTest, WriterProducesTheExactText) {
    static const struct {
        const char* name;
        std::vector<std::vector<std::string>> groups;
        std::string bytes;
    } cases[] = {
        {"no groups", {}, "ORVELT TEXTURE EQUIV\r\n"},
        {"groups under two entries are left out", {{"a"}, {}}, "ORVELT TEXTURE EQUIV\r\n"},
        {"groups in the order given, entries as they are",
         {{"b", "a"}, {"single"}, {"", " x  y\t"}},
         "ORVELT TEXTURE EQUIV\r\n\r\nBeginEquiv\r\nb\r\na\r\nEndEquiv\r\n"
         "\r\nBeginEquiv\r\n\r\n x  y\t\r\nEndEquiv\r\n"},
    };
    for (const auto& c : cases) {
        test::CTempDir dir;
        // At 47 bytes this is longer than the 22 of a bare magic line, so a tail left from the old
        // file would show in the first two cases.
        test::WriteBytes(dir / "out.txt", "old contents that are longer than the new ones\n");
        EXPECT_TRUE(WriteEquivFile(dir / "out.txt", test::GroupPointers(c.groups))) << c.name;
        EXPECT_EQ(test::ReadBytes(dir / "out.txt"), c.bytes) << c.name;
    }
}

TEST(EquivFileTest, WrittenSetReadsBackAsTheSameGroups) {
    test::CTempDir dir;
    test::WriteBytes(dir / "in.txt",
                     test::EquivInputText({{"p", "q"}, {"", "r", "q"}, {"solo"}, {"s", "t"}}));
    test::CRecordingUi ui;
    CEquivSet set;
    ASSERT_TRUE(ReadEquivFile(dir / "in.txt", set, ui));
    ASSERT_TRUE(WriteEquivFile(dir / "out.txt", set.GroupLists()));
    CEquivSet again;
    ASSERT_TRUE(ReadEquivFile(dir / "out.txt", again, ui));
    // q pulls {p, q} behind the empty entry and r, so the merged group was number 1 and {s, t}
    // number 3. The writer leaves solo out for having one entry, and reading into a new set
    // numbers the rest from 0.
    EXPECT_EQ(GroupsOf(again), (Groups{{0, {"", "r", "p", "q"}}, {1, {"s", "t"}}}));
}

TEST(EquivFileTest, WriterFailsWhenTheFileCannotBeMadeOrWritten) {
    test::CTempDir dir;
    const std::vector<std::vector<std::string>> lists = {{"a", "b"}};
    const auto groups = test::GroupPointers(lists);
    EXPECT_FALSE(WriteEquivFile("", groups));
    EXPECT_FALSE(WriteEquivFile(dir / "missing/out.txt", groups));
    EXPECT_FALSE(WriteEquivFile(dir.Path(), groups));
    EXPECT_TRUE(test::ListFilesRecursive(dir.Path()).empty());

    test::CFullDiskFileSystem full;
    // Installed last, as it stays in force to the end of the test and the checks above need the
    // real file system.
    CScopedFileSystem scoped(full);
    EXPECT_FALSE(WriteEquivFile(dir / "out.txt", groups));
}

}  // namespace
}  // namespace ostrake
