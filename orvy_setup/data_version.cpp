// Which lesson data the club's repository serves now, and whether it differs
// from the installed data.
#include <utility>

#include "base/errors.h"
#include "base/http.h"
#include "base/text.h"
#include "orvy_setup/lesson_data.h"
#include "orvy_setup/settings.h"

namespace setup {

namespace {

// Header values are bytes; one that is not UTF-8 is read as Latin-1, so that
// it can be recorded in the manifest and compared the next time.
std::string header_text(const std::string& value) {
    if (base::is_valid_utf8(value)) return value;
    std::u32string text(value.begin(), value.end());
    for (auto& c : text)
        c &= 0xFF;
    return base::to_utf8(text);
}

}  // namespace

std::optional<std::string> remote_version(double timeout, std::stop_token stop) {
    const std::string url = ZIP_URL();
    const base::HttpResponse reply = base::http_request({.method = "HEAD",
                                                         .url = url,
                                                         .connect_timeout = timeout,
                                                         .read_timeout = timeout,
                                                         .total_timeout = timeout,
                                                         .stop = std::move(stop)});
    if (reply.status < 200 || reply.status > 299)
        throw base::IOError(url + ": HTTP " + std::to_string(reply.status) +
                            (reply.reason.empty() ? "" : " " + reply.reason));
    const auto it = reply.headers.find("etag");
    std::string etag = it == reply.headers.end() ? "" : header_text(it->second);
    const size_t first = etag.find_first_not_of('"');
    if (first == std::string::npos) return std::nullopt;
    etag = etag.substr(first, etag.find_last_not_of('"') - first + 1);
    return etag;
}

DataUpdate update_available(const fs::path& root, double timeout, std::stop_token stop) {
    try {
        const auto remote = remote_version(timeout, std::move(stop));
        if (!remote) return {};
        const Manifest info = read_manifest(root);
        const auto local = info.find("version");
        const bool same =
            local != info.end() && local->is_string() && local->get<std::string>() == *remote;
        return {!same, remote};
    } catch (...) {
        return {};
    }
}

}  // namespace setup
