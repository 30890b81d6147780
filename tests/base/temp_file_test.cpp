/*
 * Checks the rules for temporary files: which folder they go in, how long one lives, and which
 * leftovers a later run may delete. The tests share one naming, a fixed prefix, the process id,
 * hex digits and a suffix; the clean-up reads the process id back out of the name to decide
 * whether the writer still runs. Files are made in a TempDir for each test, while the environment
 * belongs to the whole process, so a guard object puts it back.
 */
#include "base/temp_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "base/errors.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::write_bytes;

// Sets the temporary-folder variables for one test and restores them after.
class TempVariables {
  public:
    // Only variables that are set get an entry, so a missing entry later means "unset", which
    // differs from an entry holding an empty string. The values are copied because a later setenv
    // may invalidate the pointer getenv returned.
    TempVariables() {
        for (const char* name : kNames)
            if (const char* value = std::getenv(name)) saved_[name] = value;
    }
    ~TempVariables() {
        for (const char* name : kNames)
            set(name, saved_.count(name) ? std::optional<std::string>(saved_[name]) : std::nullopt);
    }
    void set(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    static constexpr const char* kNames[] = {"TMPDIR", "TMP", "TEMP", "TEMPDIR"};

  private:
    std::map<std::string, std::string> saved_;
};

TEST(TempFolder, TheFirstVariableThatIsSetAndNotEmpty) {
    TempDir a, b;
    TempVariables vars;
    const struct {
        std::optional<std::string> tmpdir, tmp;
        fs::path folder;
    } cases[] = {
        {a.path().string(), b.path().string(), a.path()},
        {"", b.path().string(), b.path()},  // empty means not set
        {std::nullopt, b.path().string(), b.path()},
        {"", std::nullopt, "/tmp"},  // the system's default
        {std::nullopt, std::nullopt, "/tmp"},
    };
    for (const auto& c : cases) {
        // All four names are cleared before each case, or a TEMP inherited from the machine could
        // decide the result.
        for (const char* name : TempVariables::kNames)
            vars.set(name, std::nullopt);
        vars.set("TMPDIR", c.tmpdir);
        vars.set("TMP", c.tmp);
        EXPECT_EQ(base::temp_folder(), c.folder) << c.tmpdir.value_or("(unset)");
    }
    // A folder that is named but missing is an error; there is no quiet fall back to /tmp.
    vars.set("TMPDIR", (a / "missing").string());
    EXPECT_THROW(base::temp_folder(), base::IOError);
}

TEST(TempFile, IsCreatedEmptyAndGoesWithItsOwnerUnlessMoved) {
    TempDir tmp;
    fs::path path;
    {
        // The inner scope ends the owner's life, so the path is copied out to be checked
        // afterwards.
        base::TempFile file(tmp.path(), ".zip");
        path = file.path();
        EXPECT_EQ(path.parent_path(), tmp.path());
        EXPECT_TRUE(
            path.filename().string().starts_with("ditmark-" + std::to_string(getpid()) + "-"));
        EXPECT_EQ(path.extension(), ".zip");
        EXPECT_EQ(fs::file_size(path), 0u);
    }
    EXPECT_FALSE(fs::exists(path));

    write_bytes(tmp / "target", "old");
    {
        base::TempFile file(tmp.path(), ".part");
        write_bytes(file.path(), "new");
        file.move_to(tmp / "target");
    }
    EXPECT_EQ(testing_support::read_bytes(tmp / "target"), "new");
    // One entry is left: the move replaced the old target and left no temporary name behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), {}), 1);

    EXPECT_THROW(base::TempFile(tmp / "missing", ".zip"), base::IOError);
}

TEST(RemoveStaleTempFiles, OnlyTheProgramsOwnWhoseRunIsOverOrOld) {
    const pid_t dead = fork();
    ASSERT_GE(dead, 0);
    // _exit skips the exit handlers and buffered output that the child inherited from the test
    // program.
    if (dead == 0) _exit(0);
    // Until it is reaped, an ended child still holds its process id and would look alive.
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const std::string hex = "0123456789abcdef", own = std::to_string(getpid());
    const std::string gone = std::to_string(dead);

    // Age overrules a living owner: with this process's own id a fresh file stays, but one of 48
    // hours goes.
    const struct {
        std::string name;
        bool old;  // last written two days ago
        bool kept;
    } cases[] = {
        {"ditmark-" + gone + "-" + hex + ".zip", false, false},
        {"ditmark-" + gone + "-" + hex, false, false},  // any suffix
        {"ditmark-" + own + "-" + hex + ".zip", false, true},
        {"ditmark-" + own + "-" + hex + ".part", true, false},
        {"ditmark-1-" + hex + ".zip", false, true},  // a process that runs
        {"ditmark-" + hex + ".zip", false, true},    // the earlier naming, by age alone
        {"ditmark-" + hex + ".zip.old", true, false},
        {"ditmark-" + gone + "-0123.zip", true, true},  // too few hex digits
        {"ditmark-" + gone + "-" + hex.substr(0, 15) + "g.zip", true, true},
        {"Ditmark-" + gone + "-" + hex + ".zip", true, true},
        {"other.zip", true, true},
    };
    TempDir tmp;
    for (const auto& c : cases) {
        write_bytes(tmp / c.name, "left");
        // The time is set after the write, which would otherwise make the file fresh again.
        if (c.old)
            fs::last_write_time(tmp / c.name,
                                fs::file_time_type::clock::now() - std::chrono::hours(48));
    }
    // Only regular files go; a folder or a link of that naming stays.
    const std::string folder = "ditmark-" + gone + "-" + hex + ".dir";
    const std::string link = "ditmark-" + gone + "-" + hex + ".link";
    fs::create_directory(tmp / folder);
    // The link's target is a regular file, so a check that follows links would take the link for
    // one.
    fs::create_symlink(tmp / "other.zip", tmp / link);

    base::remove_stale_temp_files(tmp.path());
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(tmp / c.name), c.kept) << c.name;
    EXPECT_TRUE(fs::is_directory(tmp / folder));
    EXPECT_TRUE(fs::is_symlink(tmp / link));

    base::remove_stale_temp_files(tmp / "missing");  // never fails
}

}  // namespace
