// What a tool page is, without a window: which fields hold what, when its action may run, what
// it remembers, and what a run leaves behind.
#include "pages/model/PageModel.h"

#include <map>

#include <gtest/gtest.h>

#include "pages/model/PathList.h"
#include "support/EquivText.h"
#include "support/RecordingUi.h"
#include "support/TestFiles.h"

namespace ostrake::test {
namespace {

using Paths = std::vector<std::string>;

// A settings store in memory. Models built on the same instance share what is remembered, which
// stands for several pages side by side or for one page before and after a restart.
class CMemorySettings : public CSettingsStore {
public:
    // For an unknown key, returns false and leaves value as it was, so a caller can keep a default
    // in it.
    bool Get(const std::string& key, std::string& value) const override {
        const auto found = m_values.find(key);
        if (found == m_values.end()) {
            return false;
        }
        value = found->second;
        return true;
    }
    void Set(const std::string& key, const std::string& value) override { m_values[key] = value; }

    std::map<std::string, std::string> m_values;
};

// Joining and splitting have to undo each other. A single path stays bare unless it starts with a
// quote, because a leading quote marks a list. Inside quotes, a quote is doubled: "odd.phd with
// its one leading quote becomes an opening quote, two quotes for the one, the name and a closing
// quote.
TEST(PathListTest, PathListsKeepEveryPathWhateverItHolds) {
    static const struct {
        const char* name;
        Paths paths;
        const char* text;
    } cases[] = {
        {"one path", {"/levels/LEVEL1.PHD"}, "/levels/LEVEL1.PHD"},
        {"one path with blanks and a semicolon", {"/my levels/a; b.phd"}, "/my levels/a; b.phd"},
        {"one path starting with a quote", {"\"odd.phd"}, "\"\"\"odd.phd\""},
        {"two paths", {"/l/LEVEL1.PHD", "/l/LEVEL2.PHD"}, "\"/l/LEVEL1.PHD\" \"/l/LEVEL2.PHD\""},
        {"separators inside paths",
         {"/l/a; b.phd", "/l/say \"hi\".phd", "/l/c.phd"},
         "\"/l/a; b.phd\" \"/l/say \"\"hi\"\".phd\" \"/l/c.phd\""},
    };
    for (const auto& c : cases) {
        const std::string text = JoinPathList(c.paths);
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_EQ(SplitPathList(text), c.paths) << c.name;
    }
}

// Text that people type need not be what JoinPathList would write, so this goes one way only.
// After a leading quote, blanks separate paths, an unquoted path may follow a quoted one, and a
// missing closing quote ends with the text.
TEST(PathListTest, TypedListsAreReadLeniently) {
    static const struct {
        const char* text;
        Paths paths;
    } cases[] = {
        {"/l/a.phd; /l/b.phd", {"/l/a.phd; /l/b.phd"}},  // no leading quote: one path as typed
        {"\"/l/a.phd\"   /l/b.phd", {"/l/a.phd", "/l/b.phd"}},
        {"\"/l/unclosed.phd", {"/l/unclosed.phd"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitPathList(c.text), c.paths) << c.text;
    }
}

TEST(PageModelTest, PagesComeInTheirTabOrderWithTheirFields) {
    std::vector<std::string> captions;
    std::vector<std::string> fields;
    for (const CPageLayout& layout : PageLayouts()) {
        captions.push_back(layout.caption);
        // Compares addresses: PageLayoutOf has to return the very element of PageLayouts(), not an
        // equal copy.
        EXPECT_EQ(&PageLayoutOf(layout.kind), &layout);
        for (const CFieldLayout& field : layout.fields) {
            // The settings key is part of the expected text, as in "Join.file1=join/file1".
            // Renaming a key would lose what is already remembered under the old one.
            fields.push_back(layout.caption + "." + field.name + "=" + field.settingsKey);
        }
    }
    EXPECT_EQ(captions, (Paths{"Capture", "Generate", "Join", "Check", "List", "Coverage"}));
    // Check, List and Coverage read one pack folder; a capture hands its root to Generate.
    EXPECT_EQ(
        fields,
        (Paths{"Capture.levelFile=capture/levelFiles", "Capture.captureFolder=capture/folder",
               "Generate.captureFolder=generate/captureFolder", "Join.file1=join/file1",
               "Join.file2=join/file2", "Check.texturesFolder=pack/texturesFolder",
               "List.texturesFolder=pack/texturesFolder", "Coverage.packFolder=pack/texturesFolder",
               "Coverage.levelFiles=coverage/levelFiles"}));
}

// CanRun() asks only whether the fields are filled, not whether the paths exist: "L" and "c" are
// enough for Capture. One empty field is enough to forbid the run, whichever it is.
TEST(PageModelTest, TheActionRunsOnceEveryFieldHoldsSomething) {
    static const struct {
        PageKind page;
        Paths fields;
        bool canRun;
    } cases[] = {
        {PageKind::Capture, {"", ""}, false},
        {PageKind::Capture, {"/levels/LEVEL1.PHD", ""}, false},
        {PageKind::Capture, {"", "/captures"}, false},
        {PageKind::Capture, {"L", "c"}, true},
        {PageKind::Capture, {" ", "   "}, true},  // blanks are a name like any other
        {PageKind::Generate, {""}, false},
        {PageKind::Generate, {"c"}, true},
        {PageKind::Join, {"a", ""}, false},
        {PageKind::Join, {"", "b"}, false},
        {PageKind::Join, {"a", "b"}, true},
        {PageKind::Check, {""}, false},
        {PageKind::Check, {" "}, true},
        {PageKind::List, {"t"}, true},
        {PageKind::Coverage, {"/pack", ""}, false},
        {PageKind::Coverage, {"/pack", "\"/l/a.phd\""}, true},
    };
    for (const auto& c : cases) {
        CMemorySettings settings;
        CPageModel model(c.page, settings);
        // Ends the test if a row has more or fewer texts than the page has fields, before SetField
        // gets an index out of range.
        ASSERT_EQ(model.FieldCount(), c.fields.size());
        for (std::size_t i = 0; i < c.fields.size(); ++i) {
            model.SetField(i, c.fields[i]);
        }
        EXPECT_EQ(model.CanRun(), c.canRun) << model.Layout().caption << " " << c.fields[0];
    }
}

// The kind of field decides how its text is read. The quoted pair of folders in the Capture row
// for field 1 is one path; the same text in field 0 would be a list of two. An empty field gives
// no paths at all, not one empty path.
TEST(PageModelTest, AFieldStandsForThePathsItsKindReads) {
    static const struct {
        PageKind page;
        std::size_t field;
        const char* text;
        Paths paths;
    } cases[] = {
        {PageKind::Capture, 0, "", {}},
        {PageKind::Capture, 0, "/l/LEVEL1.PHD", {"/l/LEVEL1.PHD"}},
        {PageKind::Capture, 0, "\"/l/a b.phd\" \"/l/c.phd\"", {"/l/a b.phd", "/l/c.phd"}},
        {PageKind::Coverage, 1, "\"/l/say \"\"hi\"\".phd\"", {"/l/say \"hi\".phd"}},
        // A folder or a single file is its text as typed, quotes and all.
        {PageKind::Capture, 1, "\"/captures\" \"/x\"", {"\"/captures\" \"/x\""}},
        {PageKind::Join, 0, "\"a.txt\"", {"\"a.txt\""}},
        {PageKind::Check, 0, "", {}},
    };
    for (const auto& c : cases) {
        CMemorySettings settings;
        CPageModel model(c.page, settings);
        model.SetField(c.field, c.text);
        EXPECT_EQ(model.Paths(c.field), c.paths) << c.text;
    }
}

TEST(PageModelTest, FieldsAreRememberedAndSharedWherePagesReadTheSameFolder) {
    CMemorySettings settings;
    // Check, List and Coverage use the same settings key, so what one saves the others load.
    // Saving has to come before their LoadFields().
    CPageModel check(PageKind::Check, settings);
    check.SetField(0, "/packs/mine");
    check.SaveFields();
    CPageModel list(PageKind::List, settings);
    CPageModel coverage(PageKind::Coverage, settings);
    list.LoadFields();
    coverage.LoadFields();
    EXPECT_EQ(list.Field(0), "/packs/mine");
    EXPECT_EQ(coverage.Field(0), "/packs/mine");
    EXPECT_EQ(coverage.Field(1), "");  // never remembered: stays as it was

    // A remembered text longer than a path (or than a list field holds) is no input.
    static const struct {
        const char* key;
        PageKind page;
        std::size_t field;
        std::size_t length;
        bool kept;
    } lengths[] = {
        {"capture/folder", PageKind::Capture, 1, 4096, true},
        {"capture/folder", PageKind::Capture, 1, 4097, false},
        {"coverage/levelFiles", PageKind::Coverage, 1, 32767, true},
        {"coverage/levelFiles", PageKind::Coverage, 1, 32768, false},
    };
    for (const auto& c : lengths) {
        CMemorySettings longSettings;
        // Put straight into the store, past SetField and SaveFields, so it is loading that has to
        // refuse it. A refused text leaves the field empty: 4097 characters give size 0, not 4096.
        longSettings.Set(c.key, std::string(c.length, 'a'));
        CPageModel model(c.page, longSettings);
        model.LoadFields();
        EXPECT_EQ(model.Field(c.field).size(), c.kept ? c.length : 0U) << c.key << c.length;
    }
}

// The start folder comes from the field if it holds something, else from where this field's picker
// last ended, else it is empty. The fields of a page are remembered apart, so level files and
// capture folder can start in different places.
TEST(PageModelTest, PickersOpenWhereTheFieldPointsElseWhereTheLastOneEnded) {
    CMemorySettings settings;
    CPageModel capture(PageKind::Capture, settings);
    EXPECT_EQ(capture.BrowseStart(0), "");
    // Browsed() fills the field and also remembers where the picker ended. For chosen files that
    // is their folder; for a chosen folder, as in field 1 below, it is that folder itself.
    capture.Browsed(0, {"/games/tr1/data/LEVEL1.PHD", "/games/tr1/data/LEVEL2.PHD"});
    EXPECT_EQ(capture.Field(0), "\"/games/tr1/data/LEVEL1.PHD\" \"/games/tr1/data/LEVEL2.PHD\"");
    EXPECT_EQ(capture.BrowseStart(0), "/games/tr1/data");
    capture.Browsed(1, {"/captures/run 1"});
    EXPECT_EQ(capture.Field(1), "/captures/run 1");
    EXPECT_EQ(capture.BrowseStart(1), "/captures/run 1");

    // A new page of emptied fields: where each picker last ended.
    CPageModel next(PageKind::Capture, settings);
    // SaveFields() was not called on the first page, so these places were stored by Browsed()
    // itself.
    EXPECT_EQ(next.BrowseStart(0), "/games/tr1/data");
    EXPECT_EQ(next.BrowseStart(1), "/captures/run 1");
    // How a start folder is cut from a file path: a bare name gives ".", a file in the root keeps
    // the "/", doubled separators leave none at the end, and a list goes by its first path. A
    // Windows drive root keeps its separator because "C:" alone means the current folder of that
    // drive.
    static const struct {
        const char* field;
        const char* start;
    } folders[] = {
        {"LEVEL3.PHD", "."},
        {"/LEVEL3.PHD", "/"},
        {"/data//LEVEL3.PHD", "/data"},
        {"\"/l/a.phd\" \"/m/b.phd\"", "/l"},
#ifdef _WIN32
        {"C:\\data\\LEVEL3.PHD", "C:\\data"},
        {"C:\\LEVEL3.PHD", "C:\\"},
        {"C:/LEVEL3.PHD", "C:/"},
#endif
    };
    for (const auto& f : folders) {
        // A filled field wins over the place remembered above, which would still be
        // /games/tr1/data.
        next.SetField(0, f.field);
        EXPECT_EQ(next.BrowseStart(0), f.start) << f.field;
    }
}

// Follows one Join page through a good run, edits, a failed run and a restart. The two files chain
// a to b and b to c, so there is something to join.
TEST(PageModelTest, ARunLeavesItsResultItsSaveFolderAndItsCurrency) {
    CTempDir dir;
    WriteBytes(dir / "a.txt", EquivFileBytes({{"a", "b"}}));
    WriteBytes(dir / "b.txt", EquivFileBytes({{"b", "c"}}));
    CMemorySettings settings;
    {
        // The block ends this model, so the one after it knows only what went into settings.
        CPageModel join(PageKind::Join, settings);
        join.SetField(0, dir / "a.txt");
        join.SetField(1, dir / "b.txt");
        EXPECT_EQ(join.OutputStart(), "");
        CRecordingUi ui(dir / "joined.txt");
        ASSERT_EQ(join.Run(ui), OperationStatus::Succeeded);
        EXPECT_EQ(join.LastResult(), ui.m_messages.back());
        EXPECT_EQ(join.LastWrittenPath(), dir / "joined.txt");
        EXPECT_EQ(join.LastResultLine(), "Last run: " + join.LastResult());
        // Whether a result is current depends on the field texts matching those of its run.
        // Another file makes it "Earlier run", and putting b.txt back makes it current again, so
        // an edit alone does not spoil it for good.
        join.SetField(1, dir / "c.txt");
        EXPECT_EQ(join.LastResultLine(), "Earlier run: " + join.LastResult());
        join.SetField(1, dir / "b.txt");
        EXPECT_TRUE(join.LastResultIsCurrent());
        // A failed run keeps the result, no longer current.
        WriteBytes(dir / "b.txt", "");
        // The run below has to fail, and it still stores its fields: after the restart, field 1
        // holds missing.txt.
        join.SetField(1, dir / "missing.txt");
        CRecordingUi failing(dir / "other.txt");
        EXPECT_EQ(join.Run(failing), OperationStatus::Failed);
        // The same texts as in the good run, yet not current as they were before: the failure in
        // between has ended that. This edit is also not stored, since no run or save follows it.
        join.SetField(1, dir / "b.txt");
        EXPECT_FALSE(join.LastResultIsCurrent());
    }
    // After a restart: the fields, the result, and the Save folder of the page.
    CPageModel join(PageKind::Join, settings);
    join.LoadFields();
    EXPECT_EQ(join.Field(1), dir / "missing.txt");
    // The failed run was offered other.txt, but the last written path stays that of the run that
    // succeeded.
    EXPECT_EQ(join.LastWrittenPath(), dir / "joined.txt");
    EXPECT_FALSE(join.LastResultIsCurrent());
    // The Save folder is the one that joined.txt went to; before the first run it was empty.
    EXPECT_EQ(join.OutputStart(), dir.Path());
}

TEST(PageModelTest, CapturingIntoACaptureRootAsksFirst) {
    CTempDir dir;
    // This one empty file is enough to make the folder a capture root, so its name counts and not
    // its content.
    WriteBytes(dir / "root/LEVEL1keys.txt", "");
    static const struct {
        const char* name;
        // The index of the chosen entry in the list of choices, or -1 for none.
        int answer;
        bool prepared;
        const char* folder;  // below dir
    } cases[] = {
        {"cancel", -1, false, "root"},
        {"into its parent", 0, true, ""},
        {"into it all the same", 1, true, "root"},
    };
    for (const auto& c : cases) {
        CMemorySettings settings;
        CPageModel capture(PageKind::Capture, settings);
        capture.SetField(0, dir / "LEVEL1.PHD");
        capture.SetField(1, dir / "root");
        std::vector<std::string> asked;
        const bool prepared =
            capture.PrepareRun([&](const std::string& text, const Paths& choices) {
                // The question and its choices go into one list, so a single comparison covers
                // wording and order. It also shows that the question came just once, since a
                // second one would make the list longer.
                asked.push_back(text);
                asked.insert(asked.end(), choices.begin(), choices.end());
                return c.answer;
            });
        EXPECT_EQ(prepared, c.prepared) << c.name;
        // The second choice names root/Capture, where the files would go, although the field keeps
        // saying root.
        EXPECT_EQ(asked,
                  (Paths{dir / "root" + " already is a capture root; capture into its parent?",
                         "Capture into " + dir.Path(), "Capture into " + dir / "root/Capture"}))
            << c.name;
        // Only the first choice changes the field, to the parent folder; after a cancel it still
        // holds what was typed. An empty folder in the row stands for dir itself.
        EXPECT_EQ(capture.Field(1), std::string(c.folder).empty() ? dir.Path() : dir / c.folder)
            << c.name;
    }
}

}  // namespace
}  // namespace ostrake::test
