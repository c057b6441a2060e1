// The ostrake executable as installed: a launcher without the window's libraries that runs the
// command line from its module and, started without arguments, hands over to the window program
// beside it or in libexec.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HelpText.h"
#include "cli/Version.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

namespace fs = std::filesystem;
using test::CTempDir;

// ldd resolves the dependencies of dependencies too, so a Qt library pulled in indirectly would
// also show up. Finding libc.so first proves that the output is a real list; an empty output would
// otherwise pass the libQt check.
TEST(CommandExecutableTest, LinksNoQtLibrary) {
    const test::CProgramRun run = test::RunProgram("/usr/bin/ldd", {OSTRAKE_EXECUTABLE});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("libc.so"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("libQt"), std::string::npos) << run.out;
}

// Anything more would bring back the loading time the launcher exists to avoid (the sanitizers'
// runtimes are linked into every program of their builds).
TEST(CommandExecutableTest, LinksOnlyTheCLibrary) {
#if defined(__SANITIZE_ADDRESS__)
    // The skip leaves the test here, so in such a build nothing below it runs.
    GTEST_SKIP() << "the sanitizers' runtimes are linked in";
#endif
    // Unlike ldd, readelf -d prints just the entries recorded in the executable itself, which is
    // what the exact comparison below needs.
    const test::CProgramRun run = test::RunProgram("/usr/bin/readelf", {"-d", OSTRAKE_EXECUTABLE});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> needed;
    const std::string mark = "Shared library: [";
    // at is moved past the mark before the name is cut out, so the next search starts behind the
    // entry just read. For "Shared library: [libc.so.6]" it lands on the "l" and the nine
    // characters up to "]" are taken.
    for (std::size_t at = run.out.find(mark); at != std::string::npos;
         at = run.out.find(mark, at)) {
        at += mark.size();
        needed.push_back(run.out.substr(at, run.out.find(']', at) - at));
    }
    // Comparing the whole list fails for a second library as well as for none.
    EXPECT_EQ(needed, std::vector<std::string>{"libc.so.6"}) << run.out;
}

// Each case lays out the executable and its module in a fresh folder tree, then proves by a real
// join that the module was loaded.
TEST(CommandExecutableTest, RunsCommandsFromTheModuleBesideItOrInItsInstalledPlace) {
    static const struct {
        const char* name;
        const char* folder;  // of the module, relative to the folder of ostrake
    } cases[] = {
        {"build tree", "."},
        {"installation", OSTRAKE_COMMAND_MODULE_RELATIVE_DIR},
    };
    const std::string moduleName = fs::path(OSTRAKE_COMMAND_MODULE).filename().string();
    for (const auto& c : cases) {
        CTempDir root;
        const fs::path bin = fs::path(root.Path()) / "bin";
        // The module's folder has to exist before copy_file; for "." this makes bin alone.
        fs::create_directories(bin / c.folder);
        fs::copy_file(OSTRAKE_EXECUTABLE, bin / "ostrake");
        fs::copy_file(OSTRAKE_COMMAND_MODULE, bin / c.folder / moduleName);
        test::WriteBytes(root / "a.txt", "ORVELT TEXTURE EQUIV\n");
        const test::CProgramRun run =
            test::RunProgram(bin / "ostrake", {"join", "a.txt", "a.txt"}, root.Path());
        EXPECT_EQ(run.status, 0) << c.name << "\n" << run.err;
        // rfind with position 0 can match at the very start only, so this tests how the output
        // begins.
        EXPECT_EQ(run.out.rfind("File generated:", 0), 0u) << c.name << "\n" << run.out;
        EXPECT_TRUE(test::FileExists(root / "newequiv.txt")) << c.name;
    }
}

TEST(CommandExecutableTest, WithoutTheModuleNamesThePlacesTriedAndFails) {
    CTempDir root;
    // The error text is compared with these paths character by character, so links in the
    // temporary path are resolved first.
    const fs::path folder = fs::canonical(root.Path());
    fs::copy_file(OSTRAKE_EXECUTABLE, folder / "ostrake");
    const std::string moduleName = fs::path(OSTRAKE_COMMAND_MODULE).filename().string();
    const test::CProgramRun run = test::RunProgram(folder / "ostrake", {"join", "a", "b"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("ostrake: cannot load the command line (", 0), 0u) << run.err;
    // lexically_normal folds ".." in the text alone, so the second place need not exist. As the
    // loader's own message is expected after each path, both places must really have been tried.
    for (const fs::path& place :
         {folder / moduleName,
          (folder / OSTRAKE_COMMAND_MODULE_RELATIVE_DIR / moduleName).lexically_normal()}) {
        EXPECT_NE(run.err.find(place.string() + ": cannot open shared object file"),
                  std::string::npos)
            << run.err;
    }
    // The version needs no module.
    const test::CProgramRun version = test::RunProgram(folder / "ostrake", {"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, std::string(kVersionLine) + "\n");
}

// A stand-in window program that shows it was started, and with which arguments.
void WriteWindowProgram(const std::string& path) {
    // $# is the number of arguments received. Status 7 differs from the 0 and 1 that these tests
    // expect of ostrake itself, so seeing it shows that the status is the script's.
    test::WriteBytes(path, "#!/bin/sh\necho \"window $#\"\nexit 7\n");
    // Without the execute permission the script could not be started.
    fs::permissions(path, fs::perms::owner_all);
}

TEST(CommandExecutableTest, WithoutArgumentsStartsTheWindowBesideItOrInLibexec) {
    static const struct {
        const char* name;
        const char* window;  // relative to the folder of ostrake
    } cases[] = {
        {"build tree", "ostrake-gui"},
        {"installation", "../libexec/ostrake/ostrake-gui"},
    };
    for (const auto& c : cases) {
        CTempDir root;
        const fs::path bin = fs::path(root.Path()) / "bin";
        fs::create_directories(bin);
        fs::copy_file(OSTRAKE_EXECUTABLE, bin / "ostrake");
        const fs::path window = bin / c.window;
        // bin is made before this, since the installed case reaches libexec through "bin/..".
        fs::create_directories(window.parent_path());
        WriteWindowProgram(window);
        const test::CProgramRun run = test::RunProgram(bin / "ostrake", {});
        EXPECT_EQ(run.status, 7) << c.name << "\n" << run.err;
        // The 0 shows that no argument was added on the way to the window program.
        EXPECT_EQ(run.out, "window 0\n") << c.name;
    }
}

TEST(CommandExecutableTest, WithoutTheWindowSaysSoAndFails) {
    CTempDir root;
    const std::string program = root / "ostrake";
    fs::copy_file(OSTRAKE_EXECUTABLE, program);
    const test::CProgramRun run = test::RunProgram(program, {});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("cannot start the window"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("ostrake-gui"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace ostrake
