#include <cstdlib>
#include <fstream>

#include "base/errors.h"
#include "base/files.h"
#include "base/http.h"
#include "orvy_setup/install_steps.h"

namespace setup::install_steps {

namespace {

constexpr std::size_t kChunk = 65536;
constexpr std::uintmax_t kReportEvery = 524288;

std::string status_error(const std::string& url, const base::HttpResponse& reply) {
    return url + ": HTTP " + std::to_string(reply.status) +
           (reply.reason.empty() ? "" : " " + reply.reason);
}

// A missing, empty or unreadable length counts as 0: not stated.
std::uintmax_t stated_length(const base::HttpResponse& head) {
    const auto it = head.headers.find("content-length");
    if (it == head.headers.end() || it->second.empty()) return 0;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(it->second.c_str(), &end, 10);
    return *end == '\0' && it->second[0] != '-' ? n : 0;
}

}  // namespace

void download(const std::string& url, const fs::path& file, const Progress& progress,
              double timeout) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw base::IOError("cannot write " + base::display(file));
    std::uintmax_t total = 0, got = 0;
    // libcurl hands the body over in pieces of its own size; the progress
    // rule counts whole 65536-byte chunks, so the pieces are gathered first.
    std::string chunk;
    chunk.reserve(kChunk);
    auto write_chunk = [&] {
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        if (!out) throw base::IOError("cannot write " + base::display(file));
        got += chunk.size();
        chunk.clear();
        if (total > 0 && got % kReportEvery < kChunk && progress)
            progress("  " + std::to_string(got / 1024) + " of " + std::to_string(total / 1024) +
                     " KB");
    };

    base::HttpSink sink;
    sink.on_head = [&](const base::HttpResponse& head) {
        if (head.status < 200 || head.status > 299) throw base::IOError(status_error(url, head));
        total = stated_length(head);
    };
    sink.on_data = [&](const char* data, std::size_t size) {
        while (size > 0) {
            const std::size_t take = std::min(size, kChunk - chunk.size());
            chunk.append(data, take);
            data += take;
            size -= take;
            if (chunk.size() == kChunk) write_chunk();
        }
    };
    const base::HttpResponse reply =
        base::http_request({.url = url, .connect_timeout = timeout, .read_timeout = timeout}, sink);
    if (reply.status < 200 || reply.status > 299) throw base::IOError(status_error(url, reply));
    if (!chunk.empty()) write_chunk();
    out.close();
    if (!out) throw base::IOError("cannot write " + base::display(file));
}

}  // namespace setup::install_steps
