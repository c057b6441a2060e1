// The ostrake executable as installed: a command line without the window's libraries that,
// started without arguments, hands over to the window program beside it or in libexec.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "HelpText.h"
#include "support/TestFiles.h"

namespace ostrake {
namespace {

namespace fs = std::filesystem;
using test::CTempDir;

TEST(CommandExecutableTest, LinksNoQtLibrary) {
    const test::CProgramRun run = test::RunProgram("/usr/bin/ldd", {OSTRAKE_EXECUTABLE});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("libc.so"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("libQt"), std::string::npos) << run.out;
}

// A stand-in window program that shows it was started, and with which arguments.
void WriteWindowProgram(const std::string& path) {
    test::WriteBytes(path, "#!/bin/sh\necho \"window $#\"\nexit 7\n");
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
        fs::create_directories(window.parent_path());
        WriteWindowProgram(window);
        const test::CProgramRun run = test::RunProgram(bin / "ostrake", {});
        EXPECT_EQ(run.status, 7) << c.name << "\n" << run.err;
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
