#include "orvy_voice/download/voice_download.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "base/errors.h"
#include "base/files.h"
#include "base/http.h"
#include "base/text.h"

namespace voice {

namespace fs = std::filesystem;

namespace {

constexpr long long kMiB = 1024 * 1024;
constexpr long long kProgressStep = 5 * kMiB;

bool is_name_piece(std::string_view piece) {
    if (piece.empty()) return false;
    for (char c : piece) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

struct VoiceName {
    std::string family, locale, speaker, quality;
};

// Only names made of plain pieces are accepted: the name becomes both a path
// on this disk and part of an address, and must be able to change neither.
VoiceName split_name(const std::string& name) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t dash = name.find('-', start);
        pieces.push_back(name.substr(start, dash - start));
        if (dash == std::string::npos) break;
        start = dash + 1;
    }
    const size_t underscore = pieces[0].find('_');
    if (pieces.size() != 3 || !is_name_piece(pieces[0]) || !is_name_piece(pieces[1]) ||
        !is_name_piece(pieces[2]) || underscore == 0 || underscore == std::string::npos)
        throw base::ValueError(
            "not a voice name: " + base::quote(name) +
            " (expected language_REGION-speaker-quality, such as en_US-lessac-high)");
    return {pieces[0].substr(0, underscore), pieces[0], pieces[1], pieces[2]};
}

std::optional<long long> content_length(const base::HttpResponse& head) {
    const auto it = head.headers.find("content-length");
    if (it == head.headers.end()) return std::nullopt;
    char* end = nullptr;
    const long long n = std::strtoll(it->second.c_str(), &end, 10);
    if (end == it->second.c_str() || *end != '\0' || n <= 0) return std::nullopt;
    return n;
}

std::string status_error(const std::string& url, const base::HttpResponse& reply) {
    std::string status = "HTTP " + std::to_string(reply.status);
    if (!reply.reason.empty()) status += " " + reply.reason;
    return url + ": " + status;
}

// Streams one file of the repository into `tmp`.
void fetch(const std::string& url, const fs::path& tmp, const Progress& progress, double timeout) {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) throw base::IOError("cannot write " + base::display(tmp));
    std::optional<long long> total;
    long long got = 0;
    base::HttpSink sink;
    sink.on_head = [&](const base::HttpResponse& head) {
        if (head.status < 200 || head.status > 299) throw base::IOError(status_error(url, head));
        total = content_length(head);
    };
    sink.on_data = [&](const char* data, size_t size) {
        out.write(data, static_cast<std::streamsize>(size));
        if (!out) throw base::IOError("cannot write " + base::display(tmp));
        const long long before = got;
        got += static_cast<long long>(size);
        if (total && progress && got / kProgressStep > before / kProgressStep)
            progress("  " + std::to_string(got / kMiB) + " of " + std::to_string(*total / kMiB) +
                     " MB");
    };
    const base::HttpResponse reply =
        base::http_request({.url = url, .connect_timeout = timeout, .read_timeout = timeout}, sink);
    if (reply.status < 200 || reply.status > 299) throw base::IOError(status_error(url, reply));
    out.close();
    if (!out) throw base::IOError("cannot write " + base::display(tmp));
    if (total && got != *total)
        throw base::IOError(url + ": the transfer ended after " + std::to_string(got) + " of " +
                            std::to_string(*total) + " bytes");
}

}  // namespace

std::string voice_repository() {
    const char* custom = std::getenv("TORVEK_VOICE_REPO");
    std::string repo = custom && *custom ? custom : std::string(DEFAULT_VOICE_REPOSITORY);
    if (repo.back() != '/') repo += '/';
    return repo;
}

std::string voice_url(const std::string& name, std::string_view extension) {
    const VoiceName v = split_name(name);
    return voice_repository() + v.family + "/" + v.locale + "/" + v.speaker + "/" + v.quality +
           "/" + name + std::string(extension);
}

fs::path download_voice(const std::string& name, const fs::path& folder, const Progress& progress,
                        double timeout) {
    const std::vector<std::string> extensions{".onnx.json", ".onnx"};
    std::vector<std::string> urls;
    for (const auto& ext : extensions)
        urls.push_back(voice_url(name, ext));

    std::error_code ec;
    fs::create_directories(folder, ec);
    std::error_code is_folder_ec;
    if (!fs::is_directory(folder, is_folder_ec))
        throw base::IOError("cannot create the folder " + base::display(folder) +
                            (ec ? ": " + ec.message() : ""));

    std::vector<fs::path> targets, temps;
    try {
        for (size_t i = 0; i < extensions.size(); ++i) {
            targets.push_back(folder / base::path_from_utf8(name + extensions[i]));
            temps.push_back(base::temp_path_beside(targets.back()));
            fetch(urls[i], temps.back(), progress, timeout);
        }
        for (size_t i = 0; i < targets.size(); ++i) {
            fs::rename(temps[i], targets[i], ec);
            if (ec)
                throw base::IOError("cannot write " + base::display(targets[i]) + ": " +
                                    ec.message());
        }
    } catch (...) {
        for (const auto& tmp : temps)
            base::remove_quietly(tmp);
        throw;
    }
    return targets.back();
}

}  // namespace voice
