/*
 * Checks where the setup code puts and finds its files: the app folder and what lies below it,
 * bundled resources and artwork, and the user's music and configuration folders. The app folder is
 * TORVEK_DATA_DIR when that is set, else TORVEKdata beside a program outside system locations,
 * else the per-user folder. The tests build real folder trees in a TempDir and steer the choice
 * through environment variables, which EnvGuard puts back. The detail functions take the install
 * folder or the search roots as arguments, so the tests can try layouts other than their own.
 */
#include "orvy_setup/folders.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "tests/orvy_setup/env_guard.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using setup_testing::EnvGuard;
using testing_support::TempDir;
using testing_support::write_bytes;

struct SystemPathCase {
    const char* path;
    bool system;
};

// The path is judged as text, so Windows and macOS forms are recognised on any platform. Letter
// case is ignored and a match may lie in the middle, as "my program files" shows. ".app" has to
// end a folder name, which is why "x.apple" does not count.
TEST(IsSystemPath, WorkedExamples) {
    const SystemPathCase cases[] = {
        {"C:\\Program Files\\Ditmark", true},
        {"C:\\Program Files (x86)\\Ditmark", true},
        {"C:\\ProgramData\\Ditmark", true},
        {"/Applications/Ditmark.app/Contents/MacOS", true},
        {"/Users/ann/Tools/Ditmark.app", true},
        {"/usr/local/bin", true},
        {"/opt/ditmark", true},
        {"/Users/ann/Library/Tools", true},
        {"D:\\Tools\\my program files\\x", true},
        {"/home/ann/ditmark", false},
        {"E:\\Ditmark", false},
        {"/home/ann/usr", false},  // "/usr/" needs the slash after it
        {"/home/ann/apps/x.apple", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setup::_is_system_path(c.path), c.system) << c.path;
}

// The check has side effects: it makes the folder with its missing parents, and has to remove its
// probe file afterwards.
TEST(Writable, CreatesTheFolderAndLeavesNoProbe) {
    TempDir tmp;
    const fs::path folder = tmp / "a" / "b";
    EXPECT_TRUE(setup::writable(folder));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(fs::exists(folder / ".write-test"));
}

TEST(Writable, FalseForAFileInThePlaceOfTheFolder) {
    TempDir tmp;
    write_bytes(tmp / "TORVEKdata", "not a folder");
    EXPECT_FALSE(setup::writable(tmp / "TORVEKdata"));
    // No folder can be made below a plain file, and this too has to come back as false rather than
    // as an exception.
    EXPECT_FALSE(setup::writable(tmp / "TORVEKdata" / "below"));
}

TEST(UserDir, FollowsXdgDataHomeAndFallsBackToHome) {
    TempDir tmp;
    EnvGuard env;
    env.set("XDG_DATA_HOME", (tmp / "xdg").string()).set("HOME", (tmp / "home").string());
    EXPECT_EQ(setup::user_dir(), tmp / "xdg" / "TORVEKLessons");
    EXPECT_TRUE(fs::is_directory(tmp / "xdg" / "TORVEKLessons"));

    // An empty XDG_DATA_HOME counts as unset, so the path is built from HOME.
    env.set("XDG_DATA_HOME", "");
    EXPECT_EQ(setup::user_dir(), tmp / "home" / ".local" / "share" / "TORVEKLessons");
    EXPECT_TRUE(fs::is_directory(tmp / "home" / ".local" / "share" / "TORVEKLessons"));
}

// The per-user folder is the last choice, so there is nothing left to fall back to and the failure
// has to reach the caller.
TEST(UserDir, IOErrorWhenItCannotBeCreated) {
    TempDir tmp;
    write_bytes(tmp / "file", "x");
    EnvGuard env;
    env.set("XDG_DATA_HOME", (tmp / "file").string());
    EXPECT_THROW(setup::user_dir(), base::IOError);
}

// The app folder, decided for a program that lies in `install`.
class AppDir : public ::testing::Test {
  protected:
    // Clears the override, which would otherwise decide every case, and moves the per-user folder
    // into the temporary one so that the real one stays untouched.
    void SetUp() override {
        env_.set("TORVEK_DATA_DIR", std::nullopt).set("XDG_DATA_HOME", (tmp_ / "xdg").string());
    }
    fs::path per_user() const { return tmp_ / "xdg" / "TORVEKLessons"; }
    TempDir tmp_;
    EnvGuard env_;
};

TEST_F(AppDir, BesideAWritableProgramOutsideSystemLocations) {
    const fs::path install = tmp_ / "portable";
    fs::create_directories(install);
    EXPECT_EQ(setup::detail::app_dir(install), install / "TORVEKdata");
    EXPECT_TRUE(fs::is_directory(install / "TORVEKdata"));
}

// The install folder is writable here, so only its name sends the data to the per-user folder. The
// missing TORVEKdata shows that nothing was made beside the program before that was decided.
TEST_F(AppDir, PerUserForAProgramInProgramFiles) {
    const fs::path install = tmp_ / "Program Files" / "Ditmark";
    fs::create_directories(install);
    EXPECT_EQ(setup::detail::app_dir(install), per_user());
    EXPECT_FALSE(fs::exists(install / "TORVEKdata"));
}

// The location itself is allowed, but a file holds the name TORVEKdata, so the folder cannot be
// made and the choice moves on to the per-user folder.
TEST_F(AppDir, PerUserWhenAFileBlocksTheCandidate) {
    const fs::path install = tmp_ / "portable";
    write_bytes(install / "TORVEKdata", "x");
    EXPECT_EQ(setup::detail::app_dir(install), per_user());
}

TEST_F(AppDir, EmptyOverrideIsIgnored) {
    env_.set("TORVEK_DATA_DIR", "");
    const fs::path install = tmp_ / "portable";
    EXPECT_EQ(setup::detail::app_dir(install), install / "TORVEKdata");
}

TEST_F(AppDir, OverrideIsCreatedAndReturnedAsItStands) {
    const fs::path wanted = tmp_ / "custom" / "deep";
    env_.set("TORVEK_DATA_DIR", wanted.string());
    const fs::path install = tmp_ / "portable";
    EXPECT_EQ(setup::app_dir(), wanted);
    EXPECT_EQ(setup::detail::app_dir(install), wanted);
    EXPECT_TRUE(fs::is_directory(wanted));
    EXPECT_FALSE(fs::exists(install / "TORVEKdata"));  // not probed

    // A relative override is returned unchanged but created below the current folder. That folder
    // is put back before the checks, so they look for the result through the absolute tmp_ path.
    const fs::path cwd = fs::current_path();
    fs::current_path(tmp_.path());
    env_.set("TORVEK_DATA_DIR", "rel/data");
    const fs::path relative = setup::app_dir();
    fs::current_path(cwd);
    EXPECT_EQ(relative, fs::path("rel/data"));
    EXPECT_TRUE(fs::is_directory(tmp_ / "rel" / "data"));
}

// An override that fails does not fall back to another folder, as the data would then land where
// the user did not ask for it. data_dir builds on app_dir and passes the same error on.
TEST_F(AppDir, OverrideThatCannotBeCreatedIsAnIOError) {
    write_bytes(tmp_ / "file", "x");
    env_.set("TORVEK_DATA_DIR", (tmp_ / "file" / "data").string());
    EXPECT_THROW(setup::app_dir(), base::IOError);
    EXPECT_THROW(setup::data_dir(), base::IOError);
}

TEST_F(AppDir, DataVoicesAndWordlistsPaths) {
    env_.set("TORVEK_DATA_DIR", (tmp_ / "app").string());
    EXPECT_EQ(setup::data_dir(), tmp_ / "app" / "quillbank");
    EXPECT_FALSE(fs::exists(tmp_ / "app" / "quillbank"));  // the install makes it
    // Unlike data_dir, voices_dir creates its folder when asked.
    EXPECT_EQ(setup::voices_dir(), tmp_ / "app" / "voices");
    EXPECT_TRUE(fs::is_directory(tmp_ / "app" / "voices"));

    const fs::path expected =
        tmp_ / "app" / "quillbank" / "src" / "wordfilesconfigs" / "wordlists.json";
    EXPECT_EQ(setup::wordlists_path(), expected);
    // An empty path stands for the default data folder, the same as no argument.
    EXPECT_EQ(setup::wordlists_path(fs::path()), expected);
    EXPECT_EQ(setup::wordlists_path(tmp_ / "other"),
              tmp_ / "other" / "src" / "wordfilesconfigs" / "wordlists.json");

    // have_data turns on whether wordlists.json exists: writing that one file changes the answer,
    // and its content of "{}" is not judged.
    EXPECT_FALSE(setup::have_data());
    write_bytes(expected, "{}");
    EXPECT_TRUE(setup::have_data());
    EXPECT_FALSE(setup::have_data(tmp_ / "other"));
}

// Root a does not exist and is passed over, b wins over c by order, and a folder counts as a find
// just like a file.
TEST(Resource, FirstRootThatHoldsTheNameWins) {
    TempDir tmp;
    const fs::path a = tmp / "a", b = tmp / "b", c = tmp / "c";
    write_bytes(b / "cover.jpg", "b");
    write_bytes(c / "cover.jpg", "c");
    fs::create_directories(c / "folder");
    const std::vector<fs::path> roots{a, b, c, b};
    EXPECT_EQ(setup::detail::find_resource(roots, "cover.jpg"), b / "cover.jpg");
    EXPECT_EQ(setup::detail::find_resource(roots, "folder"), c / "folder");
    EXPECT_EQ(setup::detail::find_resource(roots, "missing.jpg"), std::nullopt);
    EXPECT_EQ(setup::detail::find_resource({}, "cover.jpg"), std::nullopt);
}

TEST(Resource, SearchesTheCurrentFolderLast) {
    TempDir tmp;
    write_bytes(tmp / "only-here.txt", "x");
    const fs::path cwd = fs::current_path();
    fs::current_path(tmp.path());
    const auto found = setup::resource("only-here.txt");
    // Put back before the checks, since a failing ASSERT_TRUE leaves the test at once. The
    // canonical call below then also needs an absolute result, as a relative one would no longer
    // lead to the file.
    fs::current_path(cwd);
    ASSERT_TRUE(found);
    EXPECT_EQ(fs::canonical(*found), fs::canonical(tmp / "only-here.txt"));
    EXPECT_FALSE(setup::resource("no-such-resource.xyz"));
}

TEST(ArtworkChoices, BundledImagesFirstThenTheProgramFoldersImagesOnce) {
    TempDir tmp;
    const fs::path resources = tmp / "resources", install = tmp / "install";
    write_bytes(resources / "TORVEK-WEXLOR-tight.jpg", "t");
    write_bytes(install / "TORVEK-WEXLOR-dark.jpg", "d");
    write_bytes(install / "Cover.PNG", "p");
    write_bytes(install / "b.jpeg", "j");
    write_bytes(install / "a.gif", "g");
    write_bytes(install / "notes.txt", "n");
    const std::vector<fs::path> roots{resources, install};

    // The two bundled names come first, dark before tight, whichever root holds them. The other
    // images of the install folder follow by name, with capitals before small letters, so
    // "Cover.PNG" precedes "b.jpeg". The dark image also lies in that folder but is listed once,
    // and the .gif and .txt files are left out.
    const std::vector<fs::path> expected{install / "TORVEK-WEXLOR-dark.jpg",
                                         resources / "TORVEK-WEXLOR-tight.jpg",
                                         install / "Cover.PNG", install / "b.jpeg"};
    EXPECT_EQ(setup::detail::artwork_choices(roots, install), expected);
}

TEST(ArtworkChoices, NothingBundledAndNoImages) {
    TempDir tmp;
    fs::create_directories(tmp / "install");
    EXPECT_TRUE(setup::detail::artwork_choices({tmp / "install"}, tmp / "install").empty());
    // An install folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(setup::detail::artwork_choices({}, tmp / "missing").empty());
}

// The build tree lays the resources out as an install does, so the programs
// find them relative to themselves, not through the source folder.
TEST(Resource, FoundBesideTheProgramsFolder) {
    const auto found = setup::resource("TORVEK-WEXLOR-dark.jpg");
    ASSERT_TRUE(found.has_value());
    const fs::path programs = testing_support::program("orvy_setup").parent_path();
    // Both sides are made canonical because the expected path contains "..", which would make
    // equal places compare as different.
    EXPECT_EQ(fs::canonical(*found),
              fs::canonical(programs / ".." / "share" / "ditmark" / "TORVEK-WEXLOR-dark.jpg"));
}

// The user's music folder as user-dirs.dirs sets it, and ~/Music otherwise.
TEST(UserFolders, MusicFolderFromUserDirsElseHomeMusic) {
    TempDir tmp;
    const fs::path home = tmp / "home";
    // A value counts only when it is quoted and either absolute or begins with $HOME; otherwise
    // the answer is ~/Music. The last valid line wins, escaped quotes are unescaped, and the key
    // must match whole, so XDG_MUSIC_DIR_X is ignored.
    const struct {
        const char* dirs;  // user-dirs.dirs; nullptr: no file
        fs::path music;
    } cases[] = {
        {nullptr, home / "Music"},
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_MUSIC_DIR=\"$HOME/Musik\"\n",
         home / "Musik"},
        {"  XDG_MUSIC_DIR=\"$HOME/My \\\"Songs\\\"\"\r\n", home / "My \"Songs\""},
        {"XDG_MUSIC_DIR=\"/srv/music\"\n", "/srv/music"},
        {"XDG_MUSIC_DIR=\"$HOME/\"\n", home},
        {"XDG_MUSIC_DIR=\"relative/x\"\nXDG_MUSIC_DIR_X=\"/no\"\n", home / "Music"},
        {"XDG_MUSIC_DIR=$HOME/unquoted\n", home / "Music"},
        {"#XDG_MUSIC_DIR=\"/commented\"\n", home / "Music"},
        {"XDG_MUSIC_DIR=\"/first\"\nXDG_MUSIC_DIR=\"/last\"\n", "/last"},
    };
    EnvGuard env;
    env.set("HOME", home.string()).set("XDG_CONFIG_HOME", (tmp / "config").string());
    for (const auto& c : cases) {
        // Removes what the previous row wrote, so that a row with nullptr really runs without a
        // file. Removing a file that is not there is no error.
        fs::remove(tmp / "config" / "user-dirs.dirs");
        if (c.dirs) write_bytes(tmp / "config" / "user-dirs.dirs", c.dirs);
        EXPECT_EQ(setup::music_dir(), c.music) << (c.dirs ? c.dirs : "(no file)");
    }
    // Without XDG_CONFIG_HOME the file is read from ~/.config.
    env.set("XDG_CONFIG_HOME", std::nullopt);
    write_bytes(home / ".config" / "user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Tunes\"\n");
    EXPECT_EQ(setup::music_dir(), home / "Tunes");
    // Without HOME there is no base for any default, and an empty path tells the caller so.
    env.set("HOME", std::nullopt);
    EXPECT_EQ(setup::music_dir(), fs::path());
}

// Installed, the output goes to the music folder and the settings to the
// configuration folder; a copy outside system locations keeps its output beside itself.
TEST(UserFolders, OutputAndConfigFolders) {
    TempDir tmp;
    EnvGuard env;
    env.set("HOME", (tmp / "home").string()).set("XDG_CONFIG_HOME", std::nullopt);
    // The first path counts as installed because of the usr/bin inside it, although it lies below
    // a temporary root.
    const fs::path installed = tmp / "root" / "usr" / "bin", portable = tmp / "ditmark";
    EXPECT_TRUE(setup::installed(installed));
    EXPECT_TRUE(setup::installed("/usr/bin"));
    EXPECT_FALSE(setup::installed(portable));
    EXPECT_EQ(setup::output_dir(installed), tmp / "home" / "Music" / "Ditmark");
    EXPECT_EQ(setup::output_dir(portable), portable / "output");
    EXPECT_EQ(setup::config_dir(), tmp / "home" / ".config" / "ditmark");
    env.set("XDG_CONFIG_HOME", (tmp / "xdg").string());
    EXPECT_EQ(setup::config_dir(), tmp / "xdg" / "ditmark");
    // Nothing is made by asking.
    EXPECT_FALSE(fs::exists(tmp / "home"));
    EXPECT_FALSE(fs::exists(tmp / "xdg"));

    // Only the paths that need HOME become empty. A caller has to test for that before appending a
    // name, or the result would be relative to the current folder.
    env.set("HOME", std::nullopt).set("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(setup::output_dir(installed), fs::path());
    EXPECT_EQ(setup::config_dir(), fs::path());
}

TEST(InstallRoot, IsTheFolderOfTheRunningProgram) {
    const fs::path root = setup::_install_root();
    EXPECT_TRUE(root.is_absolute());
    EXPECT_TRUE(fs::is_directory(root));
    // The running program here is the test itself, so this holds only while the build puts the
    // tests and orvy_setup in the same folder.
    EXPECT_EQ(fs::canonical(root),
              fs::canonical(testing_support::program("orvy_setup").parent_path()));
}

}  // namespace
