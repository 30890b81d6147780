// A voice repository on loopback for tests: answers the two files of one
// voice (NAME.onnx.json and NAME.onnx, in its folder of the repository's
// layout) as the test sets them up, every other address with 404, and points
// TORVEK_VOICE_REPO at itself while it lives. Also the check, shared by the
// downloader's tests and the installer's, that what a repository sends in
// place of a voice is refused and leaves the installed one as it was.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "tests/support/http_server.h"
#include "tests/support/support.h"

namespace testing_support {

class VoiceRepository {
  public:
    // `name`: "en_US-tester-low"; `folder`: where the repository keeps it,
    // "en/en_US/tester/low/"; `root`: the repository's path on the server.
    VoiceRepository(std::string name, std::string folder, std::string root = "/")
        : name_(std::move(name)), dir_(root + (root.ends_with('/') ? "" : "/") + folder) {
        if (const char* old = std::getenv("TORVEK_VOICE_REPO")) saved_ = old;
        setenv("TORVEK_VOICE_REPO", server_.url(root).c_str(), 1);
    }
    ~VoiceRepository() {
        if (saved_)
            setenv("TORVEK_VOICE_REPO", saved_->c_str(), 1);
        else
            unsetenv("TORVEK_VOICE_REPO");
    }
    VoiceRepository(const VoiceRepository&) = delete;
    VoiceRepository& operator=(const VoiceRepository&) = delete;

    // What the two files answer; std::nullopt: 404.
    void serve(std::optional<ServerReply> config, std::optional<ServerReply> model) {
        const std::lock_guard lock(mutex_);
        config_ = std::move(config);
        model_ = std::move(model);
    }
    // The address of the voice's file with `extension` (".onnx", ".onnx.json").
    std::string url(std::string_view extension) const { return server_.url(path(extension)); }
    // The path of that file on the server.
    std::string path(std::string_view extension) const {
        return dir_ + name_ + std::string(extension);
    }
    const LoopbackHttpServer& http() const { return server_; }

  private:
    ServerReply answer(const ServerRequest& request) {
        const std::lock_guard lock(mutex_);
        if (request.target == path(".onnx.json") && config_) return *config_;
        if (request.target == path(".onnx") && model_) return *model_;
        return {.status = 404, .reason = "Not Found", .body = "no such file"};
    }

    std::string name_, dir_;
    std::optional<std::string> saved_;
    std::mutex mutex_;
    std::optional<ServerReply> config_, model_;
    LoopbackHttpServer server_{[this](const ServerRequest& r) { return answer(r); }};
};

// Something a repository sends in place of a voice, and the start of the
// message that refuses it.
struct NotAVoice {
    const char* what;
    ServerReply config, model;
    std::string message;
};

// The voice `name` installed in `folder`, as its two files' bytes.
struct InstalledVoice {
    std::filesystem::path folder;
    std::string name;
    std::string model = read_bytes(folder / (name + ".onnx"));
    std::string config = read_bytes(folder / (name + ".onnx.json"));

    // The folder holds only this voice's two files, byte for byte as they were.
    void expect_unchanged() const {
        EXPECT_EQ(read_bytes(folder / (name + ".onnx")), model);
        EXPECT_EQ(read_bytes(folder / (name + ".onnx.json")), config);
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{name + ".onnx", name + ".onnx.json"}))
            << "a temporary file was left behind";
    }
};

// Serves each case in turn; install() must fail with the case's message and
// leave `voice` as it was.
inline void expect_refused_leaving_the_voice(VoiceRepository& repo,
                                             const std::vector<NotAVoice>& cases,
                                             const InstalledVoice& voice,
                                             const std::function<void()>& install) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        repo.serve(c.config, c.model);
        try {
            install();
            ADD_FAILURE() << "no error";
        } catch (const base::Error& e) {
            EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
        }
        voice.expect_unchanged();
    }
}

}  // namespace testing_support
