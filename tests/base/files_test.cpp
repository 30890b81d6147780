#include "base/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

#include "base/errors.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::error_of;
using testing_support::Fifos;
using testing_support::read_bytes;
using testing_support::TempDir;
using testing_support::write_bytes;

size_t entries_in(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
}

// The names in `folder`, sorted.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

ino_t inode_of(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The process id of a process that has ended.
pid_t ended_process() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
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
        {"file only its owner may write",
         [](const fs::path& d) {
             write_bytes(d / "out", "old");
             fs::permissions(d / "out", fs::perms::owner_write | fs::perms::group_read,
                             fs::perm_options::replace);
         },
         "", "out", fs::perms::owner_write | fs::perms::group_read},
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
             fs::permissions(d / "real/target", fs::perms::owner_read | fs::perms::owner_write,
                             fs::perm_options::replace);
             fs::create_symlink("real/target", d / "out");
         },
         "", "real/target", fs::perms::owner_read | fs::perms::owner_write},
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

// Replacing a file loses nothing of it: a read-only file is refused, and
// where a rename would break a hard link the new content is written into
// the file itself, so every name of it shows the new content.
TEST(ReplaceFileTest, NothingOfTheOldFileIsLost) {
    const auto read_only = [](const fs::path& file) {
        fs::permissions(file,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                        fs::perm_options::replace);
    };
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir)> make;  // makes "out" (and more) in `dir`
        std::string error;       // after "IOError: cannot write {out}: "; "" when written
        const char* other_name;  // another name of the file, which must show the result
    } cases[] = {
        {"read-only file",
         [&](const fs::path& d) {
             write_bytes(d / "out", "old");
             read_only(d / "out");
         },
         "it is read-only", nullptr},
        {"link to a read-only file",
         [&](const fs::path& d) {
             write_bytes(d / "target", "old");
             read_only(d / "target");
             fs::create_symlink("target", d / "out");
         },
         "it is read-only", "target"},
        {"file with a second hard link",
         [](const fs::path& d) {
             write_bytes(d / "out", "old");
             fs::create_hard_link(d / "out", d / "other");
         },
         "", "other"},
        {"link to a file with a second hard link",
         [](const fs::path& d) {
             write_bytes(d / "target", "old, and longer than the new");
             fs::create_hard_link(d / "target", d / "other");
             fs::create_symlink("target", d / "out");
         },
         "", "other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir.path());
        const fs::path out = dir / "out";
        const std::string old = read_bytes(out);
        const auto inode = inode_of(out);
        const auto names = names_in(dir.path());
        const std::string error = error_of([&] { base::write_file_atomic(out, "new"); });
        if (c.error.empty()) {
            EXPECT_EQ(error, "no error");
            EXPECT_EQ(read_bytes(out), "new");
            EXPECT_EQ(inode_of(out), inode);
        } else {
            EXPECT_EQ(error, "IOError: cannot write " + out.string() + ": " + c.error);
            EXPECT_EQ(read_bytes(out), old);
        }
        if (c.other_name) {
            EXPECT_EQ(read_bytes(dir / c.other_name), read_bytes(out));
        }
        EXPECT_EQ(names_in(dir.path()), names);  // no temporary file stayed
    }
}

// A user who may write another user's file in a folder open to both: the
// file stays the other user's (written in place); one the user may not write
// is refused. Run as another user in a child process.
TEST(ReplaceFileTest, AnotherUsersFileKeepsItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may act as another user";
    constexpr uid_t kUser = 65534;
    const struct {
        const char* name;
        mode_t mode;
        int status;  // the child's: 0 written, 1 refused as read-only, 2 any other result
        const char* content;
    } cases[] = {
        {"writable by all", 0666, 0, "new"},
        {"writable by its owner only", 0644, 1, "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::permissions(dir.path(), fs::perms::all, fs::perm_options::replace);
        const fs::path out = dir / "out";
        write_bytes(out, "old");
        ASSERT_EQ(::chmod(out.c_str(), c.mode), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(kUser) != 0 || ::setuid(kUser) != 0) _exit(3);
            const std::string error = error_of([&] { base::write_file_atomic(out, "new"); });
            _exit(error == "no error"                                                      ? 0
                  : error == "IOError: cannot write " + out.string() + ": it is read-only" ? 1
                                                                                           : 2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        struct stat st {};
        ASSERT_EQ(::stat(out.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u);
        EXPECT_EQ(st.st_gid, 0u);
        EXPECT_EQ(st.st_mode & 0777, c.mode);
        EXPECT_EQ(read_bytes(out), c.content);
        EXPECT_EQ(entries_in(dir.path()), 1u);
    }
}

// The temporary file of an output that is being written goes when the
// process is ended by a signal, and one that a process which has ended left
// behind goes at the next write into its folder.
TEST(ReplaceFileTest, NoTemporaryFileOutlivesItsRun) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal_number));
        // A signal this test program was started to ignore stays ignored.
        struct sigaction now {};
        ASSERT_EQ(::sigaction(signal_number, nullptr, &now), 0);
        if (now.sa_handler == SIG_IGN) continue;
        TempDir dir, marks;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            base::write_file_atomic(dir / "earlier.mp3", "earlier");
            base::replace_file(dir / "out.mp3", [&](const fs::path& tmp) {
                write_bytes(tmp, "half a lesson");
                write_bytes(marks / "writing", "");
                for (;;)
                    ::pause();
            });
            _exit(0);
        }
        for (int i = 0; i < 1000 && !fs::exists(marks / "writing"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::kill(child, signal_number);
        int status = 0;
        for (int i = 0; i < 1000 && waitpid(child, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (::kill(child, SIGKILL) == 0) {
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the signal did not end the process";
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number);
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"earlier.mp3"});
    }

    TempDir dir;
    const std::string hex = "0123456789abcdef";
    const std::string left = "ditmark-" + std::to_string(ended_process()) + "-" + hex + ".tmp";
    const std::string running = "ditmark-1-" + hex + ".tmp";  // process 1 runs
    write_bytes(dir / left, "left by a killed run");
    write_bytes(dir / running, "being written");
    base::write_file_atomic(dir / "out.mp3", "new");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{running, "out.mp3"}));
}

// The temporary name does not grow with the output's: every name a folder
// takes can be written. An empty path says so.
TEST(ReplaceFileTest, NamesOfEveryLengthAndNone) {
    TempDir dir;
    for (const size_t length : {5u, 236u, 250u, 255u}) {
        const fs::path out = dir / (std::string(length - 4, 'n') + ".mp3");
        EXPECT_EQ(error_of([&] { base::write_file_atomic(out, "new"); }), "no error") << length;
        EXPECT_EQ(read_bytes(out), "new");
    }
    EXPECT_EQ(entries_in(dir.path()), 4u);
    EXPECT_EQ(error_of([] { base::write_file_atomic("", "new"); }),
              "IOError: cannot write: the path is empty");
}

// Inputs are regular files: anything else is refused before it is opened,
// so that a FIFO never blocks a run.
TEST(CheckRegularInputTest, OnlyRegularFilesAreRead) {
    TempDir dir;
    write_bytes(dir / "lesson.txt", "ARE");
    fs::create_symlink("lesson.txt", dir / "link.txt");
    fs::create_symlink("pipe", dir / "link-to-pipe");
    fs::create_directory(dir / "folder");
    const testing_support::Fifos fifos({dir / "pipe"});
    const struct {
        fs::path path;
        std::string error;  // of read_file(); after "IOError: cannot read {path}"
    } cases[] = {
        {dir / "lesson.txt", ""},
        {dir / "link.txt", ""},
        {dir / "pipe", ": it is a FIFO, not a regular file"},
        {dir / "link-to-pipe", ": it is a FIFO, not a regular file"},
        {"/dev/null", ": it is a device, not a regular file"},
        {dir / "folder", ": it is a folder"},
        {dir / "missing", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        if (c.error.empty()) {
            EXPECT_EQ(error_of([&] { base::check_regular_input(c.path); }), "no error");
        } else {
            EXPECT_EQ(error_of([&] { base::read_file(c.path); }),
                      "IOError: cannot read " + c.path.string() + c.error);
        }
    }
    EXPECT_EQ(base::read_file(dir / "link.txt"), "ARE");
}

// An output that is one of the run's inputs, by any of its names, is refused.
TEST(RefuseInputsAsOutputsTest, TheSameFileByAnyName) {
    TempDir dir;
    write_bytes(dir / "model.onnx", "model");
    write_bytes(dir / "copy.onnx", "model");
    fs::create_hard_link(dir / "model.onnx", dir / "hard.onnx");
    fs::create_symlink("model.onnx", dir / "soft.mp3");
    fs::create_symlink("soft.mp3", dir / "chain.mp3");
    fs::create_directory(dir / "sub");
    const std::vector<fs::path> inputs = {dir / "wordlists.json", dir / "model.onnx", ""};
    const struct {
        fs::path output;
        bool refused;
    } cases[] = {
        {dir / "model.onnx", true},
        {dir / "sub/../model.onnx", true},
        {dir / "hard.onnx", true},
        {dir / "soft.mp3", true},
        {dir / "chain.mp3", true},
        {dir / "copy.onnx", false},  // the same bytes, another file
        {dir / "new.mp3", false},
        {dir / "wordlists.json", false},  // an input that is not there
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output.string());
        EXPECT_EQ(error_of([&] {
                      base::refuse_inputs_as_outputs({dir / "x.wav", c.output}, inputs);
                  }),
                  c.refused
                      ? "IOError: cannot write " + c.output.string() + ": it is the same file as " +
                            (dir / "model.onnx").string() + ", an input of this run"
                      : "no error");
    }
    EXPECT_EQ(read_bytes(dir / "model.onnx"), "model");
}

TEST(FileWriterTest, AFailedWriteNamesTheSystemsReason) {
    TempDir dir;
    const fs::path out = dir / "no/such/folder/out.wav";
    EXPECT_EQ(error_of([&] { base::write_file_atomic(out, "x"); }),
              "IOError: cannot write " + out.string() + ": No such file or directory");
}

}  // namespace
