/*
 * Checks the record an install leaves behind and the question whether the server has something
 * newer. Manifests are written and read back in temporary folders, and the test server supplies
 * ETags, errors and delays. The version in the manifest is the ETag without its outer quotes, and
 * update_available() compares the two. Reading a manifest and asking for an update turn failures
 * into an empty record or "no update", while remote_version() passes them on as exceptions.
 */
#include <gtest/gtest.h>

#include "base/errors.h"
#include "orvy_setup/lesson_data.h"
#include "tests/orvy_setup/club_server.h"
#include "tests/orvy_setup/env_guard.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using setup::Manifest;
using setup_testing::ClubServer;
using setup_testing::EnvGuard;
using testing_support::read_bytes;
using testing_support::TempDir;
using testing_support::write_bytes;

TEST(WriteManifest, WritesTheKnownBytes) {
    TempDir tmp;
    const fs::path root = tmp / "new" / "quillbank";
    setup::write_manifest(
        Manifest{{"version", "W/\"caf\xc3\xa9\xf0\x9f\x93\xbb\""},
                 {"files", 1500},
                 {"source", "https://archive.example/club/quillbank/zip/refs/heads/main"}},
        root);
    EXPECT_EQ(read_bytes(root / "manifest.json"),
              "{\n"
              "  \"version\": \"W/\\\"caf\\u00e9\\ud83d\\udcfb\\\"\",\n"
              "  \"files\": 1500,\n"
              "  \"source\": \"https://archive.example/club/quillbank/zip/refs/heads/main\"\n"
              "}");

    setup::write_manifest(Manifest{{"version", nullptr}, {"files", 0}, {"source", "s"}}, root);
    EXPECT_EQ(read_bytes(root / "manifest.json"),
              "{\n  \"version\": null,\n  \"files\": 0,\n  \"source\": \"s\"\n}");
    EXPECT_EQ(setup::read_manifest(root)["version"], nullptr);
}

TEST(ReadManifest, AnythingUnreadableIsAnEmptyRecord) {
    TempDir tmp;
    EXPECT_EQ(setup::read_manifest(tmp / "missing"), Manifest::object());
    // Broken JSON, bytes that are not UTF-8 and valid JSON that is no object are treated alike, so
    // callers can look up keys without checking the kind first.
    for (const char* content : {"", "{", "[1, 2]", "\"text\"", "null", "\xff\xfe"}) {
        write_bytes(tmp / "manifest.json", content);
        EXPECT_EQ(setup::read_manifest(tmp.path()), Manifest::object()) << content;
    }
    fs::create_directories(tmp / "folder" / "manifest.json");
    EXPECT_EQ(setup::read_manifest(tmp / "folder"), Manifest::object());

    // A readable file in the same place, to show that the empty records above come from the
    // contents.
    write_bytes(tmp / "manifest.json", "{\"version\": \"x\", \"files\": 2}");
    EXPECT_EQ(setup::read_manifest(tmp.path())["files"], 2);
}

TEST(ReadManifest, DefaultsToTheDataFolder) {
    TempDir tmp;
    EnvGuard env;
    env.set("TORVEK_DATA_DIR", tmp.path().string());
    write_bytes(tmp / "quillbank" / "manifest.json", "{\"version\": \"here\"}");
    EXPECT_EQ(setup::read_manifest()["version"], "here");
    // A data folder that cannot even be decided reads as no manifest.
    write_bytes(tmp / "file", "x");
    // A path below a regular file can be neither a folder nor made into one.
    env.set("TORVEK_DATA_DIR", (tmp / "file" / "below").string());
    EXPECT_EQ(setup::read_manifest(), Manifest::object());
}

TEST(RemoteVersion, TheETagWithoutItsQuotes) {
    ClubServer club;
    const struct {
        std::optional<std::string> etag;
        std::optional<std::string> version;
    } cases[] = {
        {"\"abc\"", "abc"},           {"W/\"abc\"", "W/\"abc"}, {"abc", "abc"},
        {"\"\"abc\"\"", "abc"},       {"\"\"", std::nullopt},   {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    // Quotes come off both ends, however many there are: ""abc"" gives abc. W/"abc" starts with a
    // W, so its inner quote stays and the last one goes. If nothing is left, there is no version.
    for (const auto& c : cases) {
        club.serve("body", c.etag);
        EXPECT_EQ(setup::remote_version(), c.version) << c.etag.value_or("(none)");
    }
    const auto requests = club.http().requests();
    ASSERT_FALSE(requests.empty());
    // Asking for the version takes the headers alone; a GET would fetch the whole archive.
    EXPECT_EQ(requests.back().method, "HEAD");
    EXPECT_EQ(requests.back().target, setup_testing::kArchivePath);
}

TEST(RemoteVersion, PassesNetworkAndHttpErrorsOn) {
    ClubServer club;
    club.fail_with(503, "Service Unavailable");
    try {
        setup::remote_version();
        FAIL() << "no error";
    } catch (const base::IOError& e) {
        EXPECT_EQ(std::string(e.what()), club.archive_url() + ": HTTP 503 Service Unavailable");
    }
    EnvGuard env;
    // Overrides the server's address for the rest of the test, so the failure is now one of
    // connecting and not an HTTP status. Both kinds arrive as IOError.
    env.set("TORVEK_ARCHIVE_HOST", setup_testing::closed_url(""));
    EXPECT_THROW(setup::remote_version(2), base::IOError);
}

class UpdateAvailable : public ::testing::Test {
  protected:
    void SetUp() override { env_.set("TORVEK_DATA_DIR", tmp_.path().string()); }
    // Records a version in the default data folder, which SetUp has moved into tmp_. The value is
    // JSON and may be null; without a value nothing is written. A second call overwrites the
    // first.
    void installed(const std::optional<Manifest>& version) {
        if (version)
            setup::write_manifest(Manifest{{"version", *version}, {"files", 1}, {"source", "s"}});
    }
    TempDir tmp_;
    EnvGuard env_;
    ClubServer club_;
};

TEST_F(UpdateAvailable, ComparesTheServedETagWithTheManifest) {
    club_.serve("zip", "\"abc\"");
    const struct {
        const char* what;
        std::optional<Manifest> recorded;
        bool available;
    } cases[] = {
        {"equal", Manifest("abc"), false},
        {"different", Manifest("old"), true},
        {"null", Manifest(nullptr), true},
        {"quoted in the manifest", Manifest("\"abc\""), true},
    };
    // The served tag loses its quotes before the comparison, the recorded value does not: a
    // manifest that holds "abc" with quotes differs from abc and counts as an update.
    for (const auto& c : cases) {
        installed(c.recorded);
        const auto result = setup::update_available();
        EXPECT_EQ(result.available, c.available) << c.what;
        EXPECT_EQ(result.version, "abc") << c.what;
    }
}

TEST_F(UpdateAvailable, AMissingManifestAlwaysDiffers) {
    club_.serve("zip", "W/\"abc\"");
    const auto result = setup::update_available();
    EXPECT_TRUE(result.available);
    EXPECT_EQ(result.version, "W/\"abc");
}

TEST_F(UpdateAvailable, NothingKnownGivesNoUpdate) {
    // The recorded version stays null throughout, so a served tag would count as an update. That
    // none is offered must come from the missing tag or the failed request.
    installed(Manifest(nullptr));
    club_.serve("zip", std::nullopt);  // no ETag
    auto result = setup::update_available();
    EXPECT_FALSE(result.available);
    EXPECT_EQ(result.version, std::nullopt);

    club_.fail_with(500, "Internal Server Error");
    result = setup::update_available();
    EXPECT_FALSE(result.available);
    EXPECT_EQ(result.version, std::nullopt);

    club_.serve("zip", "\"abc\"");
    club_.delay(3000);  // slower than the time-out
    // One second against the 3 s delay. The time-out is swallowed like the HTTP error before it.
    result = setup::update_available({}, 1);
    EXPECT_FALSE(result.available);
    EXPECT_EQ(result.version, std::nullopt);

    // Comes last because the setting stays until the guard goes, and the test server is out of
    // reach from here on.
    env_.set("TORVEK_ARCHIVE_HOST", setup_testing::closed_url(""));  // offline
    result = setup::update_available();
    EXPECT_FALSE(result.available);
    EXPECT_EQ(result.version, std::nullopt);
}

}  // namespace
