// A stand-in for the club's repository on loopback: answers HEAD and GET of
// the lesson archive the way a test sets it up, and points the program's
// settings (TORVEK_ARCHIVE_HOST, TORVEK_REPO) at itself.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "tests/orvy_setup/env_guard.h"
#include "tests/support/http_server.h"

namespace setup_testing {

inline constexpr const char* kArchivePath = "/club/quillbank/zip/refs/heads/main";

class ClubServer {
  public:
    ClubServer() {
        env_.set("TORVEK_ARCHIVE_HOST", server_.url("")).set("TORVEK_REPO", "club/quillbank");
    }

    // What the archive address answers; other addresses get 404.
    void serve(std::string body, std::optional<std::string> etag = "\"v1\"",
               bool content_length = true) {
        std::lock_guard lock(mutex_);
        reply_ = {};
        reply_.body = std::move(body);
        reply_.content_length = content_length;
        if (etag) reply_.headers.push_back({"ETag", *etag});
    }
    void fail_with(int status, std::string reason) {
        std::lock_guard lock(mutex_);
        reply_ = {};
        reply_.status = status;
        reply_.reason = std::move(reason);
        reply_.body = "nothing here";
    }
    void cut_after(long long bytes) {
        std::lock_guard lock(mutex_);
        reply_.cut_after = bytes;
    }
    void stall_after(long long bytes) {
        std::lock_guard lock(mutex_);
        reply_.stall_after = bytes;
    }
    // The body, then filler without end; no length is stated.
    void endless() {
        std::lock_guard lock(mutex_);
        reply_.endless = true;
        reply_.content_length = false;
    }
    // States `length` whatever the body holds.
    void state_length(unsigned long long length) {
        std::lock_guard lock(mutex_);
        reply_.content_length = false;
        reply_.headers.push_back({"Content-Length", std::to_string(length)});
    }
    void delay(int ms) {
        std::lock_guard lock(mutex_);
        reply_.delay_ms = ms;
    }

    std::string archive_url() const { return server_.url(kArchivePath); }
    std::size_t gets() const {
        std::size_t n = 0;
        for (const auto& r : server_.requests())
            n += r.method == "GET";
        return n;
    }
    const testing_support::LoopbackHttpServer& http() const { return server_; }

  private:
    testing_support::ServerReply answer(const testing_support::ServerRequest& request) {
        std::lock_guard lock(mutex_);
        if (request.target == kArchivePath) return reply_;
        testing_support::ServerReply missing;
        missing.status = 404;
        missing.reason = "Not Found";
        return missing;
    }

    std::mutex mutex_;
    testing_support::ServerReply reply_;
    testing_support::LoopbackHttpServer server_{
        [this](const testing_support::ServerRequest& r) { return answer(r); }};
    EnvGuard env_;
};

// The address of a port on loopback where nothing listens any more.
inline std::string closed_url(const std::string& path = "/") {
    int port;
    {
        testing_support::LoopbackHttpServer gone(
            [](const testing_support::ServerRequest&) { return testing_support::ServerReply{}; });
        port = gone.port();
    }
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

}  // namespace setup_testing
