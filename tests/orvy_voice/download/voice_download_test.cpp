#include "orvy_voice/download/voice_download.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "base/errors.h"
#include "tests/support/http_server.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::LoopbackHttpServer;
using testing_support::read_bytes;
using testing_support::ServerReply;
using testing_support::ServerRequest;
using testing_support::TempDir;

constexpr const char* kName = "en_US-tester-low";
constexpr const char* kDir = "/voices/en/en_US/tester/low/";

// Points the voice repository at `url` for one test.
class RepositoryOverride {
  public:
    explicit RepositoryOverride(const std::string& url) {
        if (const char* old = std::getenv("TORVEK_VOICE_REPO")) saved_ = old;
        setenv("TORVEK_VOICE_REPO", url.c_str(), 1);
    }
    ~RepositoryOverride() {
        if (saved_.empty())
            unsetenv("TORVEK_VOICE_REPO");
        else
            setenv("TORVEK_VOICE_REPO", saved_.c_str(), 1);
    }

  private:
    std::string saved_;
};

// A voice repository on loopback: serves the files it holds, 404 for others.
struct Repository {
    std::map<std::string, ServerReply> files;
    LoopbackHttpServer server{[this](const ServerRequest& r) {
        auto it = files.find(r.target);
        if (it != files.end()) return it->second;
        ServerReply missing;
        missing.status = 404;
        missing.reason = "Not Found";
        missing.body = "no such file";
        return missing;
    }};
    RepositoryOverride override_{server.url("/voices")};  // no trailing slash on purpose

    void put(const std::string& file, const std::string& body) {
        ServerReply reply;
        reply.body = body;
        files[std::string(kDir) + file] = reply;
    }
};

std::vector<std::string> folder_entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(VoiceUrl, FollowsTheRepositoryLayout) {
    unsetenv("TORVEK_VOICE_REPO");
    EXPECT_EQ(voice::voice_url("en_US-lessac-high", ".onnx"),
              std::string(voice::DEFAULT_VOICE_REPOSITORY) +
                  "en/en_US/lessac/high/en_US-lessac-high.onnx");
    RepositoryOverride local("http://127.0.0.1:1/repo/");
    EXPECT_EQ(voice::voice_url("de_DE-thorsten_emotional-medium", ".onnx.json"),
              "http://127.0.0.1:1/repo/de/de_DE/thorsten_emotional/medium/"
              "de_DE-thorsten_emotional-medium.onnx.json");
}

TEST(VoiceUrl, RefusesNamesThatAreNotVoiceNames) {
    for (const char* bad : {"", "en_US-lessac", "en_US-lessac-high-x", "enUS-lessac-high",
                            "_US-lessac-high", "en_US--high", "../en_US-lessac-high",
                            "en_US-les/sac-high", "en_US-lessac-high.onnx", "en_US-les sac-high"})
        EXPECT_THROW(voice::voice_url(bad, ".onnx"), base::ValueError) << bad;
}

TEST(DownloadVoice, FetchesTheConfigAndTheModelIntoTheFolder) {
    Repository repo;
    repo.put("en_US-tester-low.onnx.json", "{\"audio\": {\"sample_rate\": 16000}}");
    repo.put("en_US-tester-low.onnx", std::string(3000, '\x07'));
    TempDir tmp;
    const fs::path folder = tmp / "voices";

    std::vector<std::string> lines;
    const fs::path model =
        voice::download_voice(kName, folder, [&](const std::string& l) { lines.push_back(l); });

    EXPECT_EQ(model, folder / "en_US-tester-low.onnx");
    EXPECT_EQ(read_bytes(model), std::string(3000, '\x07'));
    EXPECT_EQ(read_bytes(folder / "en_US-tester-low.onnx.json"),
              "{\"audio\": {\"sample_rate\": 16000}}");
    EXPECT_EQ(folder_entries(folder),
              (std::vector<std::string>{"en_US-tester-low.onnx", "en_US-tester-low.onnx.json"}));
    EXPECT_TRUE(lines.empty());  // small files: no progress lines
    const auto requests = repo.server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, std::string(kDir) + "en_US-tester-low.onnx.json");
    EXPECT_EQ(requests[1].target, std::string(kDir) + "en_US-tester-low.onnx");
}

TEST(DownloadVoice, A404NamesTheUrlAndStatusAndLeavesNothing) {
    Repository repo;
    repo.put("en_US-tester-low.onnx.json", "{}");
    TempDir tmp;
    try {
        voice::download_voice(kName, tmp.path());
        FAIL() << "no error";
    } catch (const base::IOError& e) {
        const std::string url = repo.server.url(std::string(kDir) + "en_US-tester-low.onnx");
        EXPECT_EQ(std::string(e.what()), url + ": HTTP 404 Not Found");
    }
    EXPECT_TRUE(folder_entries(tmp.path()).empty());
}

TEST(DownloadVoice, ACutOffTransferLeavesNoVoiceAndKeepsTheOldOne) {
    Repository repo;
    repo.put("en_US-tester-low.onnx.json", "{\"new\": true}");
    ServerReply cut;
    cut.body = std::string(200000, 'm');
    cut.cut_after = 70000;
    repo.files[std::string(kDir) + "en_US-tester-low.onnx"] = cut;
    TempDir tmp;
    EXPECT_THROW(voice::download_voice(kName, tmp.path()), base::IOError);
    EXPECT_TRUE(folder_entries(tmp.path()).empty());

    // A voice that was there before stays as it was.
    testing_support::write_bytes(tmp / "en_US-tester-low.onnx", "old model");
    testing_support::write_bytes(tmp / "en_US-tester-low.onnx.json", "{\"old\": true}");
    EXPECT_THROW(voice::download_voice(kName, tmp.path()), base::IOError);
    EXPECT_EQ(read_bytes(tmp / "en_US-tester-low.onnx"), "old model");
    EXPECT_EQ(read_bytes(tmp / "en_US-tester-low.onnx.json"), "{\"old\": true}");
    EXPECT_EQ(folder_entries(tmp.path()).size(), 2u);
}

TEST(DownloadVoice, ProgressLineEveryFiveMegabytesWhenTheSizeIsKnown) {
    Repository repo;
    const long long MiB = 1024 * 1024;
    repo.put("en_US-tester-low.onnx.json", "{}");
    repo.put("en_US-tester-low.onnx", std::string(12 * MiB + 300, 'v'));
    TempDir tmp;
    std::vector<std::string> lines;
    voice::download_voice(kName, tmp.path(), [&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(lines, (std::vector<std::string>{"  5 of 12 MB", "  10 of 12 MB"}));

    // Without a stated length there is nothing to measure against.
    repo.files[std::string(kDir) + "en_US-tester-low.onnx"].content_length = false;
    lines.clear();
    voice::download_voice(kName, tmp.path(), [&](const std::string& l) { lines.push_back(l); });
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(fs::file_size(tmp / "en_US-tester-low.onnx"), static_cast<uintmax_t>(12 * MiB + 300));
}

TEST(DownloadVoice, UnreachableRepositoryIsAnIOErrorNamingTheUrl) {
    int port;
    {
        LoopbackHttpServer gone([](const ServerRequest&) { return ServerReply{}; });
        port = gone.port();
    }
    RepositoryOverride local("http://127.0.0.1:" + std::to_string(port) + "/");
    TempDir tmp;
    try {
        voice::download_voice(kName, tmp.path(), {}, 2);
        FAIL() << "no error";
    } catch (const base::IOError& e) {
        EXPECT_NE(std::string(e.what()).find("127.0.0.1:" + std::to_string(port) +
                                             "/en/en_US/tester/low/en_US-tester-low.onnx.json"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(folder_entries(tmp.path()).empty());
}

}  // namespace
