/*
 * Runs whole lesson-data installs against a local test server and compares the folders before and
 * after, byte for byte. The fixture points the data folder and TMPDIR into one temporary folder; a
 * test then builds an archive from club_entries(), hands it to the server, calls install() and
 * looks at the progress lines, the manifest, the tree and what is left behind. Failure tests
 * install good data first, since a failed or stopped install must change nothing. Locking is tried
 * from the same process, another thread and a killed child, and the last two tests call the
 * name-judging and unpacking steps directly.
 */
#include "orvy_setup/lesson_data.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <thread>

#include "base/errors.h"
#include "base/file_lock.h"
#include "orvy_setup/folders.h"
#include "orvy_setup/install_steps.h"
#include "tests/orvy_setup/club_server.h"
#include "tests/orvy_setup/env_guard.h"
#include "tests/orvy_setup/zip_builder.h"
#include "tests/support/stop_during.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using setup_testing::ClubServer;
using setup_testing::EnvGuard;
using setup_testing::make_zip;
using setup_testing::ZipEntry;
using testing_support::read_bytes;
using testing_support::TempDir;
using testing_support::write_bytes;

using Tree = std::map<std::string, std::string>;  // relative path -> bytes ("/" for a folder)

// A missing root gives an empty tree instead of an exception. Keys are relative with forward
// slashes and the map sorts them, so two snapshots compare equal whatever order the file system
// lists its entries in. Contents are compared, times and permissions are not.
Tree snapshot(const fs::path& root) {
    Tree tree;
    if (!fs::exists(root)) return tree;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).generic_string();
        tree[rel] = e.is_directory() ? "/" : read_bytes(e.path());
    }
    return tree;
}

// Looks one level deep and sorts, because directory_iterator gives its entries in no specified
// order and the caller compares with a fixed list.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Bytes that do not compress.
std::string noise(std::size_t size) {
    std::string bytes(size, '\0');
    // A linear congruential generator on uint32_t, whose overflow wraps by definition. The top
    // byte is taken because the low bits of such a generator repeat after short periods. The fixed
    // start value gives the same bytes on each call: the first state is 87628868, which shifted
    // right by 24 makes a first byte of 5.
    uint32_t x = 12345;
    for (auto& c : bytes)
        c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
    return bytes;
}

// The club's archive: a top folder, the four wanted subtrees, and entries
// that must not be installed.
std::vector<ZipEntry> club_entries(const std::string& lesson = "ABC") {
    // Six of these are installed: wordlists.json, the two lessons, wordify.json, config.json and
    // outside-top.json. A name under the top folder is judged by what follows it, another one by
    // its whole name, so src/presets/outside-top.json counts and
    // elsewhere/src/wordfiles/judged-whole.txt does not. `lesson` becomes lesson1.txt, so a test
    // can tell two installs apart or pass noise() to make the archive large.
    return {
        {"quillbank-main/"},
        {"quillbank-main/README.md", "read me"},
        {"quillbank-main/src/"},
        {"quillbank-main/src/wordfilesconfigs/wordlists.json", "{\"fileOptions\": []}"},
        {"quillbank-main/src/wordfiles/lesson1.txt", lesson},
        {"quillbank-main/src/wordfiles/deeper/lesson2.txt", "K7 \xc3\x9f"},
        {"quillbank-main/src/configs/wordify.json", "{\"wordifications\": []}"},
        {"quillbank-main/src/presets/config.json", "{\"x\": 1}"},
        {"quillbank-main/src/app/main.js", "code"},
        {"quillbank-main/src/wordfiles/../../escape.txt", "no"},
        {"quillbank-main/src/wordfiles/..\\..\\escape2.txt", "no"},
        {"quillbank-main/src/wordfiles/C:/escape3.txt", "no"},
        {"quillbank-main/src/wordfiles/link.txt", "/etc/passwd", /*link=*/true},
        {"elsewhere/src/wordfiles/judged-whole.txt", "no"},
        {"src/presets/outside-top.json", "whole name is wanted"},
    };
}

// The tree that club_entries() must give with its default lesson. manifest.json is left out
// because its version and source depend on the ETag and the server's address. Folders are listed
// too, so a stray empty folder would fail the comparison.
const Tree kInstalled = {
    {"src", "/"},
    {"src/wordfilesconfigs", "/"},
    {"src/wordfilesconfigs/wordlists.json", "{\"fileOptions\": []}"},
    {"src/wordfiles", "/"},
    {"src/wordfiles/lesson1.txt", "ABC"},
    {"src/wordfiles/deeper", "/"},
    {"src/wordfiles/deeper/lesson2.txt", "K7 \xc3\x9f"},
    {"src/configs", "/"},
    {"src/configs/wordify.json", "{\"wordifications\": []}"},
    {"src/presets", "/"},
    {"src/presets/config.json", "{\"x\": 1}"},
    {"src/presets/outside-top.json", "whole name is wanted"},
};

// Each test installs into <tmp>/app/quillbank through the settings, with its
// own temporary folder so that a leftover download can be seen.
class InstallData : public ::testing::Test {
  protected:
    // The download folder is made here because expect_no_leftovers() needs it: is_empty throws on
    // a missing path. The app folder is not made, so a first install starts without one.
    void SetUp() override {
        fs::create_directories(tmp_ / "tmp");
        env_.set("TORVEK_DATA_DIR", (tmp_ / "app").string()).set("TMPDIR", (tmp_ / "tmp").string());
    }
    fs::path root() const { return tmp_ / "app" / "quillbank"; }
    // Returns the progress lines in the order they came. When the install throws, the exception
    // goes through to the test and the lines are lost.
    std::vector<std::string> install(std::uintmax_t max_download = setup::MAX_ARCHIVE_BYTES) {
        std::vector<std::string> lines;
        setup::install_data(
            {}, [&](const std::string& l) { lines.push_back(l); }, max_download);
        return lines;
    }
    // Looks at the places an install works in besides the data folder: the download folder and the
    // .new and .old siblings. quillbank.lock is not checked, as it stays after an install.
    void expect_no_leftovers() {
        EXPECT_TRUE(fs::is_empty(tmp_ / "tmp")) << "temporary download left behind";
        EXPECT_FALSE(fs::exists(tmp_ / "app" / "quillbank.new"));
        EXPECT_FALSE(fs::exists(tmp_ / "app" / "quillbank.old"));
    }
    // Members are destroyed in reverse order, so the server and the environment guard go first and
    // the temporary folder last.
    TempDir tmp_;
    EnvGuard env_;
    ClubServer club_;
};

TEST_F(InstallData, InstallsOnlyTheWantedSubtreesAndRecordsTheManifest) {
    const std::string archive = make_zip(club_entries());
    club_.serve(archive, "\"abc123\"");
    const auto lines = install();

    // Whole KB, rounded down. The archive is far below 512 KiB, so the one progress line is the
    // closing one, with the same number twice.
    const std::string kb = std::to_string(archive.size() / 1024);
    EXPECT_EQ(lines, (std::vector<std::string>{"downloading lesson data from TORVEK ...",
                                               "  " + kb + " of " + kb + " KB",
                                               "installed 6 lesson files"}));
    Tree expected = kInstalled;
    // The exact text counts: the version without the ETag's quotes, two spaces of indent, this key
    // order and no newline at the end. The 6 leaves manifest.json itself out.
    expected["manifest.json"] = "{\n  \"version\": \"abc123\",\n  \"files\": 6,\n  \"source\": \"" +
                                club_.archive_url() + "\"\n}";
    EXPECT_EQ(snapshot(root()), expected);
    // The snapshot covers what lies below the data folder; these two look in the folders one and
    // two levels above it.
    EXPECT_FALSE(fs::exists(tmp_ / "app" / "escape.txt"));
    EXPECT_FALSE(fs::exists(tmp_ / "escape.txt"));
    expect_no_leftovers();
}

TEST_F(InstallData, RecordsTheETagAsServed) {
    const struct {
        std::optional<std::string> etag;
        setup::Manifest recorded;
    } cases[] = {
        {"\"abc\"", "abc"},
        {"W/\"abc\"", "W/\"abc"},  // a weak tag keeps its W/ and loses only the
                                   // closing quote
        {"plain", "plain"},
        {std::nullopt, nullptr},
        {"\"\"", nullptr},
    };
    // Each round installs over the one before, so the null cases also show that an older version
    // does not live on in the new manifest. A tag of two quotes is empty once they are taken off
    // and is recorded as null.
    for (const auto& c : cases) {
        club_.serve(make_zip(club_entries()), c.etag);
        install();
        EXPECT_EQ(setup::read_manifest()["version"], c.recorded) << c.etag.value_or("(none)");
    }
}

TEST_F(InstallData, ProgressLinesEvery512KiBWhenTheLengthIsStated) {
    // An incompressible entry brings the archive just over 512 KiB.
    auto entries = club_entries();
    // The noise lies outside the wanted subtrees, so it lengthens the download while the file
    // count stays at six.
    entries.push_back({"quillbank-main/assets/noise.bin", noise(524288 + 1000)});
    const std::string archive = make_zip(entries);
    // 524288 is 512 KiB and 589824 is 64 KiB more. Between them the transfer passes the 512 KiB
    // mark once and ends soon after, which gives one line on the way and one closing line.
    ASSERT_GT(archive.size(), 524288u);
    ASSERT_LT(archive.size(), 589824u);

    club_.serve(archive);
    const std::string total = std::to_string(archive.size() / 1024);
    EXPECT_EQ(install(), (std::vector<std::string>{
                             "downloading lesson data from TORVEK ...", "  512 of " + total + " KB",
                             "  " + total + " of " + total + " KB", "installed 6 lesson files"}));

    // Without a stated length there is no total to print, so both KB lines are absent although the
    // archive is the same.
    club_.serve(archive, "\"v1\"", /*content_length=*/false);
    EXPECT_EQ(install(), (std::vector<std::string>{"downloading lesson data from TORVEK ...",
                                                   "installed 6 lesson files"}));
    EXPECT_EQ(snapshot(root()).count("src/wordfiles/lesson1.txt"), 1u);
    expect_no_leftovers();
}

TEST_F(InstallData, FailuresLeaveThePreviousDataByteIdentical) {
    club_.serve(make_zip(club_entries()), "\"good\"");
    install();
    // Covers the whole app folder, lock file included, and is taken once: a change made by one
    // case would also fail those after it.
    const Tree before = snapshot(tmp_ / "app");

    // The club's archive with one entry's bytes replaced, or the entry
    // dropped (std::nullopt), or a folder in its place that holds `below`.
    const auto with = [](const std::string& entry, std::optional<std::string> data,
                         const std::string& below = "") {
        // Matching by the end of the name keeps the top folder out of the argument. For example,
        // with(index, portal, "page.html") drops the real wordlists.json and adds
        // quillbank-main/src/wordfilesconfigs/wordlists.json/page.html, which turns the file's
        // name into a folder.
        auto entries = club_entries();
        std::erase_if(entries, [&](const ZipEntry& e) { return e.name.ends_with(entry); });
        if (data)
            entries.push_back(
                {"quillbank-main/" + entry + (below.empty() ? "" : "/" + below), *data});
        return make_zip(entries);
    };
    const std::string portal = "<!DOCTYPE html><html><body>Sign in to the WiFi</body></html>";
    // Noise keeps this near 300000 bytes: more than the 100000 after which cases cut or stall it,
    // and less than the 1 MiB cap that two cases set.
    const std::string big_archive = make_zip(club_entries(noise(300000)));
    const std::string index = "src/wordfilesconfigs/wordlists.json";
    const std::string invalid = "the download is not valid lesson data: ";

    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string message;  // the start of the message; empty: it names the address
        std::uintmax_t max_download = setup::MAX_ARCHIVE_BYTES;
    };
    // The messages are built here, before a case runs, while the arrange functions run one by one
    // in the loop and reach the fixture through references. Lesson entries are counted from 1: in
    // [{}, 7] the empty object passes and 7 is reported as entry 2. Messages that end in a colon
    // and a space leave the parser's own words open.
    const std::vector<Case> cases = {
        {"cut off",
         [&] {
             club_.serve(big_archive);
             club_.cut_after(100000);
         },
         ""},
        {"stalled",
         [&] {
             // Shortens the wait for data to half a second. Nothing sets it back within this test,
             // so it also holds for the cases after this one.
             env_.set("TORVEK_STALL_SECONDS", "0.5");
             club_.serve(big_archive);
             club_.stall_after(100000);
         },
         club_.archive_url() + ": the transfer stalled (no data for 0.5 s)"},
        {"endless",
         [&] {
             club_.serve(big_archive);
             club_.endless();
         },
         club_.archive_url() + ": the download is larger than 1 MB", 1 << 20},
        {"stated larger than the cap",
         [&] {
             club_.serve(big_archive);
             // States 2097152 bytes against a cap of 1048576. The archive itself would fit, so the
             // stated length has to bring the refusal.
             club_.state_length(2ull << 20);
         },
         club_.archive_url() + ": the download is larger than 1 MB", 1 << 20},
        {"HTML instead of a ZIP", [&] { club_.serve(portal); }, "Not a zip archive"},
        {"empty body", [&] { club_.serve(""); }, "Not a zip archive"},
        {"empty archive", [&] { club_.serve(setup_testing::empty_zip()); }, "empty archive"},
        {"no wordlists.json", [&] { club_.serve(with(index, std::nullopt)); },
         "wordlists.json missing from the download"},
        {"HTML wordlists.json", [&] { club_.serve(with(index, portal)); },
         invalid + "malformed JSON in " + index + ": "},
        {"wordlists.json a folder", [&] { club_.serve(with(index, portal, "page.html")); },
         invalid + index + " is not a file"},
        {"no fileOptions", [&] { club_.serve(with(index, "{\"options\": []}")); },
         invalid + "no 'fileOptions' list in " + index},
        {"fileOptions not a list", [&] { club_.serve(with(index, "{\"fileOptions\": {}}")); },
         invalid + "no 'fileOptions' list in " + index},
        {"an entry not an object", [&] { club_.serve(with(index, "{\"fileOptions\": [{}, 7]}")); },
         invalid + "lesson entry 2 in " + index + " is not an object"},
        {"a sort that is no number",
         [&] { club_.serve(with(index, "{\"fileOptions\": [{\"sort\": \"1\"}]}")); },
         invalid + "lesson entry 1 in " + index + ": 'sort' is not a number"},
        {"HTML wordify rules", [&] { club_.serve(with("src/configs/wordify.json", portal)); },
         invalid + "malformed JSON in src/configs/wordify.json: "},
        {"wordify rules without wordifications",
         [&] { club_.serve(with("src/configs/wordify.json", "{\"rules\": []}")); },
         invalid + "no 'wordifications' list in src/configs/wordify.json"},
        {"HTML presets config", [&] { club_.serve(with("src/presets/config.json", portal)); },
         invalid + "malformed JSON in src/presets/config.json: "},
        {"404", [&] { club_.fail_with(404, "Not Found"); },
         club_.archive_url() + ": HTTP 404 Not Found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        try {
            install(c.max_download);
            // Not fatal, unlike FAIL(), so the folder checks below and the remaining cases still
            // run.
            ADD_FAILURE() << "no error";
        } catch (const base::Error& e) {
            if (c.message.empty())
                EXPECT_NE(std::string(e.what()).find(club_.archive_url()), std::string::npos)
                    << e.what();
            else
                EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
        }
        EXPECT_EQ(snapshot(tmp_ / "app"), before);
        expect_no_leftovers();
    }
}

// The archive's bytes are handed on from the first piece to the last, with
// the stated length, or 0 when none was stated; the lines stay as they were.
TEST_F(InstallData, ByteProgressCountsTheArchiveToItsEnd) {
    const std::string archive = make_zip(club_entries(noise(300000)));
    for (const bool stated : {true, false}) {
        SCOPED_TRACE(stated ? "length stated" : "no length");
        club_.serve(archive, "\"v1\"", stated);
        std::vector<std::pair<std::uintmax_t, std::uintmax_t>> bytes;
        setup::install_data({}, {}, setup::MAX_ARCHIVE_BYTES, {},
                            [&](std::uintmax_t got, std::uintmax_t total) {
                                bytes.push_back({got, total});
                            });
        const std::uintmax_t total = stated ? archive.size() : 0;
        // front() and back() of an empty vector are undefined, so the test ends here if nothing
        // was reported.
        ASSERT_FALSE(bytes.empty());
        // The first report comes after a full piece of 65536 bytes, which needs an archive larger
        // than that; the noise sees to it.
        EXPECT_EQ(bytes.front(), (std::pair<std::uintmax_t, std::uintmax_t>{65536, total}));
        EXPECT_EQ(bytes.back(), (std::pair<std::uintmax_t, std::uintmax_t>{archive.size(), total}));
        // Pairs compare by their first member first, so sorted means that the byte count never
        // goes back.
        EXPECT_TRUE(std::is_sorted(bytes.begin(), bytes.end()));
    }
}

// A stop while the archive arrives from a server that has stopped sending
// ends the install at once, with the previous data byte for byte as it was
// and no temporary file left.
TEST_F(InstallData, AStopMidDownloadEndsAtOnceAndKeepsThePreviousData) {
    club_.serve(make_zip(club_entries()), "\"good\"");
    install();
    const Tree before = snapshot(tmp_ / "app");

    const std::string big_archive = make_zip(club_entries(noise(300000)));
    // 0 stalls the server before any of the archive is sent, 100000 in the middle of it.
    for (const long long sent : {0, 100000}) {
        SCOPED_TRACE(sent);
        club_.serve(big_archive);
        club_.stall_after(sent);
        const auto stopped = testing_support::stop_during(
            [](std::stop_token stop) {
                setup::install_data({}, {}, setup::MAX_ARCHIVE_BYTES, stop);
            },
            std::chrono::milliseconds(300));
        std::cout << "[ measured ] lesson-data install stopped after " << sent << " bytes: ended "
                  << stopped.seconds << " s after the stop\n";
        EXPECT_EQ(stopped.error, "Cancelled: " + club_.archive_url() + ": cancelled");
        EXPECT_GE(stopped.seconds, 0);
        // The time runs from the stop, not from the start of the install, so the 300 ms before it
        // do not count towards the 2 s.
        EXPECT_LT(stopped.seconds, 2);
        EXPECT_EQ(snapshot(tmp_ / "app"), before);
        expect_no_leftovers();
    }
}

// Data without the optional files installs: the wordify rules and the presets
// config are judged only where they are present.
TEST_F(InstallData, TheOptionalFilesMayBeMissing) {
    auto entries = club_entries();
    // "config.json" matches src/presets/config.json but not outside-top.json beside it, so two of
    // the six files go and four remain. wordlists.json has to stay, as an archive without it is
    // refused.
    std::erase_if(entries, [](const ZipEntry& e) {
        return e.name.ends_with("wordify.json") || e.name.ends_with("config.json");
    });
    club_.serve(make_zip(entries));
    EXPECT_EQ(install().back(), "installed 4 lesson files");
}

// A killed run cannot remove its download; the next install removes the
// files of the program's naming whose process is gone or that are a day old.
TEST_F(InstallData, LeftoversOfKilledRunsGoWithTheNextInstall) {
    // Gives a process id that no longer runs. The child leaves through _exit so that it runs none
    // of the test program's exit handlers, and waitpid is needed because an ended child keeps its
    // id until it is reaped.
    const pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) _exit(0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const std::string hex = "0123456789abcdef";
    const std::string own = std::to_string(getpid());

    // The running process's id appears twice: its new file stays and its file of 48 hours goes, so
    // age outweighs a live process. The last two names are old as well and still stay, because
    // they do not follow the naming.
    const struct {
        std::string name;
        bool old;  // last written two days ago
        bool kept;
    } cases[] = {
        {"ditmark-" + std::to_string(dead) + "-" + hex + ".zip", false, false},
        {"ditmark-" + own + "-" + hex + ".zip", false, true},  // its process runs
        {"ditmark-" + own + "-" + hex + ".part", true, false},
        {"ditmark-" + hex + ".zip", false, true},  // the earlier naming: by age alone
        {"ditmark-fedcba9876543210.zip", true, false},
        {"ditmark-notes.txt", true, true},  // not of the program's naming
        {"other-" + std::to_string(dead) + "-" + hex + ".zip", true, true},
    };
    for (const auto& c : cases) {
        write_bytes(tmp_ / "tmp" / c.name, "left");
        if (c.old)
            fs::last_write_time(tmp_ / "tmp" / c.name,
                                fs::file_time_type::clock::now() - std::chrono::hours(48));
    }
    // Carries the same dead id and digits but is a folder and has no suffix; it has to survive the
    // clean-up.
    fs::create_directories(tmp_ / "tmp" / ("ditmark-" + std::to_string(dead) + "-" + hex));

    club_.serve(make_zip(club_entries()));
    install();
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(tmp_ / "tmp" / c.name), c.kept) << c.name;
    EXPECT_TRUE(fs::is_directory(tmp_ / "tmp" / ("ditmark-" + std::to_string(dead) + "-" + hex)));
}

TEST_F(InstallData, ASecondInstallReplacesTheFirstCompletely) {
    club_.serve(make_zip(club_entries()), "\"one\"");
    install();
    // The archive does not hold this file. It must be gone afterwards, because an install replaces
    // the folder instead of merging into it.
    write_bytes(root() / "src" / "wordfiles" / "user-added.txt", "mine");

    auto entries = club_entries("NEW");
    // Drops one of the six files, hence the 5 in the manifest below.
    std::erase_if(entries,
                  [](const ZipEntry& e) { return e.name.find("lesson2") != std::string::npos; });
    club_.serve(make_zip(entries), "\"two\"");
    install();

    const Tree tree = snapshot(root());
    EXPECT_EQ(tree.at("src/wordfiles/lesson1.txt"), "NEW");
    EXPECT_EQ(tree.count("src/wordfiles/deeper/lesson2.txt"), 0u);
    EXPECT_EQ(tree.count("src/wordfiles/user-added.txt"), 0u);
    EXPECT_EQ(setup::read_manifest()["version"], "two");
    EXPECT_EQ(setup::read_manifest()["files"], 5);
    // The lock file stays after an install; the .new and .old folders do not.
    EXPECT_EQ(names_in(tmp_ / "app"), (std::vector<std::string>{"quillbank", "quillbank.lock"}));
}

TEST_F(InstallData, AnInterruptedSwapIsRepairedNotDeleted) {
    // The data folder was moved aside and the new one never took its place:
    // ".old" holds the only copy.
    club_.serve(make_zip(club_entries()), "\"old\"");
    install();
    fs::rename(root(), tmp_ / "app" / "quillbank.old");
    const Tree only_copy = snapshot(tmp_ / "app" / "quillbank.old");

    // The download fails, yet the old data must be back in place afterwards: the repair may not
    // depend on the install succeeding.
    club_.fail_with(404, "Not Found");
    EXPECT_THROW(install(), base::IOError);
    EXPECT_EQ(snapshot(root()), only_copy);
    expect_no_leftovers();

    // Possible because the failed install above has put the folder back. This time the install
    // succeeds, so the fresh data must win and the old copy must go.
    fs::rename(root(), tmp_ / "app" / "quillbank.old");
    club_.serve(make_zip(club_entries("fresh")), "\"new\"");
    install();
    EXPECT_EQ(read_bytes(root() / "src" / "wordfiles" / "lesson1.txt"), "fresh");
    expect_no_leftovers();
}

TEST_F(InstallData, ASecondInstallIntoTheSameFolderFailsAtOnce) {
    club_.serve(make_zip(club_entries()));
    install();
    // Taken after a first install, so quillbank.lock already exists and holding it adds nothing to
    // the tree.
    const Tree before = snapshot(tmp_ / "app");
    const std::size_t gets = club_.gets();
    {
        // The lock is refused even to the process that holds it, so it also keeps out a second
        // call within one program. The end of this block releases it, before the last install.
        auto held = base::FileLock::try_acquire(tmp_ / "app" / "quillbank.lock");
        ASSERT_TRUE(held);
        try {
            install();
            FAIL() << "no error";
        } catch (const base::RuntimeError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "another lesson-data install into " + root().string() + " is still running");
        }
    }
    EXPECT_EQ(club_.gets(), gets);  // nothing was downloaded
    EXPECT_EQ(snapshot(tmp_ / "app"), before);
    EXPECT_NO_THROW(install());  // released with its holder
}

TEST_F(InstallData, ConcurrentInstallFromAnotherThreadIsRefused) {
    club_.serve(make_zip(club_entries()));
    // Holds back the answer to the first install for 1.5 s, so that the second call meets it still
    // running.
    club_.delay(1500);
    // An exception that leaves a thread's function ends the program, so it is carried over here.
    // It is read after join(), when the thread can no longer write it.
    std::exception_ptr first_failure;
    std::thread first([&] {
        try {
            setup::install_data();
        } catch (...) {
            first_failure = std::current_exception();
        }
    });
    // Wait until the first install has asked the server.
    for (int i = 0; i < 1000 && club_.http().requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Not an ASSERT: returning here would destroy a thread that is not joined, which calls
    // std::terminate.
    EXPECT_FALSE(club_.http().requests().empty());
    EXPECT_THROW(setup::install_data(), base::RuntimeError);
    first.join();
    EXPECT_FALSE(first_failure);
    EXPECT_TRUE(setup::have_data());
}

// Forks before any thread exists, so the child may use the whole library.
TEST(InstallLock, ALockHeldByACrashedProcessIsNoLongerHeld) {
    TempDir tmp;
    const fs::path app = tmp / "app";
    // The child sends one byte after trying for the lock, so the parent's install cannot start
    // before that. '0' brings a failed attempt over to the parent, where the assertion reports it.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto held = base::FileLock::try_acquire(app / "quillbank.lock");
        const char byte = held ? '1' : '0';
        (void)!write(ready[1], &byte, 1);
        // Keeps the lock held until the parent's signal; SIGKILL ends the child inside this call.
        pause();
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, '1');
    close(ready[0]);
    close(ready[1]);

    // Set up after the fork. The InstallData fixture would not do here, as its server exists
    // before the test body runs.
    EnvGuard env;
    env.set("TORVEK_DATA_DIR", app.string());
    ClubServer club;
    club.serve(make_zip(club_entries()));
    EXPECT_THROW(setup::install_data(), base::RuntimeError);
    // SIGKILL cannot be caught, so no destructor in the child releases the lock; the operating
    // system does it as the process ends. waitpid makes sure of that end before the next install
    // tries.
    kill(child, SIGKILL);  // it dies holding the lock
    waitpid(child, nullptr, 0);
    EXPECT_NO_THROW(setup::install_data());
    EXPECT_TRUE(setup::have_data());
}

TEST_F(InstallData, AnArchiveThatWouldUnpackToMoreThan500MBIsRefusedBeforeWriting) {
    club_.serve(make_zip(club_entries()), "\"good\"");
    install();
    const Tree before = snapshot(tmp_ / "app");

    auto entries = club_entries();
    // 300 MiB and 201 MiB make 501, just over the limit, and neither is over it alone, so the sum
    // has to be judged. Both entries have empty data and get their size as a number.
    entries.push_back({"quillbank-main/src/wordfiles/huge.txt", "", false, 300ull << 20});
    entries.push_back({"quillbank-main/src/wordfiles/huge2.txt", "", false, 201ull << 20});
    club_.serve(make_zip(entries));
    try {
        install();
        FAIL() << "no error";
    } catch (const base::RuntimeError& e) {
        EXPECT_EQ(std::string(e.what()), "the archive would unpack to more than 500 MB");
    }
    EXPECT_EQ(snapshot(tmp_ / "app"), before);
    expect_no_leftovers();
}

TEST(InstallPath, JudgesEachEntryName) {
    // With "top/" as the top folder, "top/src/wordfiles/a.txt" gives "src/wordfiles/a.txt", while
    // "top//src/wordfiles/a.txt" leaves a leading slash and matches no subtree. A backslash
    // separates like a slash, so "..\x" holds a parent step; "a..b" is an ordinary name, because a
    // part is refused when it is ".." as a whole. A colon is refused both inside a file name and
    // in a folder part.
    const struct {
        const char* name;
        std::optional<std::string> path;
    } cases[] = {
        {"top/src/wordfiles/a.txt", "src/wordfiles/a.txt"},
        {"top/src/wordfilesconfigs/wordlists.json", "src/wordfilesconfigs/wordlists.json"},
        {"top/src/configs/wordify.json", "src/configs/wordify.json"},
        {"top/src/presets/sets/x.json", "src/presets/sets/x.json"},
        {"top/src/wordfiles/", std::nullopt},  // a folder entry
        {"top/src/wordfiles", std::nullopt},
        {"top/README.md", std::nullopt},
        {"top/src/other/a.txt", std::nullopt},
        {"top/Src/wordfiles/a.txt", std::nullopt},       // case matters
        {"src/wordfiles/a.txt", "src/wordfiles/a.txt"},  // judged by the whole name
        {"other/src/wordfiles/a.txt", std::nullopt},
        {"top/src/wordfiles/../../x", std::nullopt},
        {"top/src/wordfiles/..\\x", std::nullopt},
        {"top/src/wordfiles/a..b/c.txt", "src/wordfiles/a..b/c.txt"},
        {"top/src/wordfiles/c:x.txt", std::nullopt},
        {"top/src/wordfiles/C:/x.txt", std::nullopt},
        {"top//src/wordfiles/a.txt", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setup::install_steps::install_path(c.name, "top/"), c.path) << c.name;
}

TEST(UnpackWanted, JudgesTheTotalSizeBeforeWritingAnything) {
    TempDir tmp;
    // The wanted files make 600 + 600 = 1200 bytes. The 5000 of t/other/c.txt must not count, or
    // the limit of 1200 below would refuse the archive too.
    write_bytes(tmp / "a.zip", make_zip({{"t/src/wordfiles/a.txt", std::string(600, 'a')},
                                         {"t/src/wordfiles/b.txt", std::string(600, 'b')},
                                         {"t/other/c.txt", std::string(5000, 'c')}}));
    EXPECT_THROW(setup::install_steps::unpack_wanted(tmp / "a.zip", tmp / "out", 1000),
                 base::RuntimeError);
    // Not even the target folder is made when the total is refused.
    EXPECT_FALSE(fs::exists(tmp / "out"));
    // A total equal to the limit passes. The result is the number of files unpacked, and the top
    // folder t/ is gone from their paths.
    EXPECT_EQ(setup::install_steps::unpack_wanted(tmp / "a.zip", tmp / "out", 1200), 2u);
    EXPECT_EQ(read_bytes(tmp / "out" / "src" / "wordfiles" / "b.txt"), std::string(600, 'b'));
}

}  // namespace
