#include "base/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "base/errors.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::error_of;
using testing_support::read_bytes;
using testing_support::TempDir;
using testing_support::write_bytes;

size_t entries_in(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
}

TEST(ReplaceFileTest, FailedFillKeepsThePreviousFileAndLeavesNoTemporary) {
    TempDir dir;
    const auto target = dir / "out.bin";
    base::write_file_atomic(target, "good");
    EXPECT_THROW(base::replace_file(target,
                                    [](const base::fs::path& tmp) {
                                        testing_support::write_bytes(tmp, "half");
                                        throw base::IOError("disk full");
                                    }),
                 base::IOError);
    EXPECT_EQ(base::read_file(target), "good");
    EXPECT_EQ(entries_in(dir.path()), 1u);
    EXPECT_THROW(base::read_file(dir / "missing"), base::IOError);
}

// What is at the output path decides what is written: the file itself (its
// mode kept), the end of a chain of links (the links kept), or nothing at all.
TEST(ReplaceFileTest, WhatIsAtThePath) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir)> make;  // makes "out" in `dir`
        std::string error;    // "" when the write succeeds; else the message after "IOError: cannot
                              // write {out}: "
        const char* written;  // where the new bytes land, relative to dir
        fs::perms mode;       // the mode of the written file
    } cases[] = {
        {"missing", [](const fs::path&) {}, "", "out", fs::perms::none},
        {"read-only file",
         [](const fs::path& d) {
             write_bytes(d / "out", "old");
             fs::permissions(d / "out", fs::perms::owner_read | fs::perms::group_read,
                             fs::perm_options::replace);
         },
         "", "out", fs::perms::owner_read | fs::perms::group_read},
        {"executable file",
         [](const fs::path& d) {
             write_bytes(d / "out", "old");
             fs::permissions(d / "out", fs::perms::owner_all, fs::perm_options::replace);
         },
         "", "out", fs::perms::owner_all},
        {"relative link",
         [](const fs::path& d) {
             fs::create_directory(d / "real");
             write_bytes(d / "real/target", "old");
             fs::permissions(d / "real/target", fs::perms::owner_read, fs::perm_options::replace);
             fs::create_symlink("real/target", d / "out");
         },
         "", "real/target", fs::perms::owner_read},
        {"chain of links",
         [](const fs::path& d) {
             write_bytes(d / "target", "old");
             fs::create_symlink(d / "target", d / "middle");
             fs::create_symlink("middle", d / "out");
         },
         "", "target", fs::perms::none},
        {"dangling link", [](const fs::path& d) { fs::create_symlink("later", d / "out"); }, "",
         "later", fs::perms::none},
        {"FIFO", [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "out").c_str(), 0644), 0); },
         "it is a FIFO, not a regular file", nullptr, fs::perms::none},
        {"link to a FIFO",
         [](const fs::path& d) {
             ASSERT_EQ(::mkfifo((d / "pipe").c_str(), 0644), 0);
             fs::create_symlink("pipe", d / "out");
         },
         "it is a FIFO, not a regular file", nullptr, fs::perms::none},
        {"folder", [](const fs::path& d) { fs::create_directory(d / "out"); },
         "it is a folder, not a regular file", nullptr, fs::perms::none},
        {"loop of links",
         [](const fs::path& d) {
             fs::create_symlink("other", d / "out");
             fs::create_symlink("out", d / "other");
         },
         "too many levels of symbolic links", nullptr, fs::perms::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir.path());
        const size_t before = entries_in(dir.path());
        const fs::path out = dir / "out";
        const auto kind_before = fs::symlink_status(out).type();
        const std::string error = error_of([&] { base::write_file_atomic(out, "new"); });
        if (!c.error.empty()) {
            EXPECT_EQ(error, "IOError: cannot write " + out.string() + ": " + c.error);
        } else {
            EXPECT_EQ(error, "no error");
            EXPECT_EQ(read_bytes(dir / c.written), "new");
            if (c.mode != fs::perms::none) {
                EXPECT_EQ(fs::status(dir / c.written).permissions() & fs::perms::all, c.mode);
            }
        }
        // Nothing at the path changed kind, and no temporary file stayed.
        EXPECT_EQ(fs::symlink_status(out).type(),
                  kind_before == fs::file_type::not_found ? fs::file_type::regular : kind_before);
        EXPECT_EQ(entries_in(dir.path()), before + (kind_before == fs::file_type::not_found ||
                                                    std::string(c.name) == "dangling link"));
    }
}

TEST(ReplaceFileTest, KeepsTheOwnerWhereTheProcessMaySetIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    TempDir dir;
    const fs::path out = dir / "out";
    write_bytes(out, "old");
    ASSERT_EQ(::chown(out.c_str(), 4321, 8765), 0);
    base::write_file_atomic(out, "new");
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
    EXPECT_EQ(read_bytes(out), "new");
}

TEST(FileWriterTest, AFailedWriteNamesTheSystemsReason) {
    TempDir dir;
    const fs::path out = dir / "no/such/folder/out.wav";
    EXPECT_EQ(error_of([&] { base::write_file_atomic(out, "x"); }),
              "IOError: cannot write " + out.string() + ": No such file or directory");
}

}  // namespace
