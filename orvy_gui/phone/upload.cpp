// Uploads to the phone, one file per request, strictly one after another,
// each file read from disk as it is sent.
#include "orvy_gui/phone/phone.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include "base/errors.h"
#include "base/files.h"
#include "base/http.h"
#include "base/text.h"

namespace phone {

namespace {

constexpr size_t REPLY_BYTES = 400;
constexpr size_t REPLY_CHARS = 200;
constexpr size_t DETAIL_ERROR_CHARS = 120;
constexpr size_t FAILURE_ERROR_CHARS = 80;

std::string first_chars(std::u32string_view text, size_t n) {
    return base::to_utf8(text.substr(0, n));
}

std::string first_chars(std::string_view utf8, size_t n) {
    return first_chars(base::to_u32(utf8), n);
}

// A failure of one file, with the description the log shows.
struct UploadFailed {
    std::string description;
};

// A file that went out whole and got no reply.
struct ReplyMissing {
    std::string description;
};

// The file's size; UploadFailed for a file that is not there or cannot be read.
uintmax_t checked_upload(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) throw UploadFailed{"file not found"};
    const uintmax_t size = fs::file_size(path, ec);
    if (ec || !fs::is_regular_file(path, ec)) throw UploadFailed{"cannot read the file"};
    return size;
}

// The reply's text as the log shows it after "HTTP {status} ".
std::string reply_text(const std::string& body) {
    return first_chars(base::trim(std::u32string_view(base::to_u32(body))), REPLY_CHARS);
}

// Sends one file from disk; returns the success detail or throws UploadFailed.
std::string send_one(const std::string& url, const fs::path& path, const std::string& name,
                     const UploadOptions& options) {
    const uintmax_t size = checked_upload(path);
    base::HttpRequest request;
    request.method = "POST";
    request.url = url;
    // No "Expect: 100-continue": the whole body goes at once, as a browser
    // sends it, and no second is lost waiting for a go-ahead.
    request.headers = {{"Expect", ""}};
    request.file_part = base::HttpFilePart{"file", path, name, content_type(path)};
    request.connect_timeout = UPLOAD_TIMEOUT;
    request.read_timeout = options.stall;
    request.max_body = REPLY_BYTES;
    request.stop = options.stop;
    bool all_out = false;  // the whole form went out: only the reply is awaited
    request.on_sent = [&](uintmax_t sent, uintmax_t total) {
        // The form's own lines count in `sent`; the file's bytes are what the user knows.
        if (options.bytes) options.bytes(name, std::min(sent, size), size);
        if (all_out || total == 0 || sent < total) return;
        all_out = true;
        if (options.waiting) options.waiting(name);
    };
    base::HttpResponse reply;
    // Once every byte is out, a failure is the reply's, not the upload's.
    const auto failed = [&](const std::string& description) {
        if (all_out) throw ReplyMissing{std::string(REPLY_MISSING) + " (" + description + ")"};
        throw UploadFailed{description};
    };
    try {
        reply = base::http_request(request);
    } catch (const base::Cancelled&) {
        throw;
    } catch (const base::HttpStalled&) {
        failed(std::string(STALLED));
    } catch (const base::Error& e) {
        // The client's message starts with the address, which the log shows
        // anyway; what went wrong is the part worth the 80 characters.
        std::string message = e.what();
        if (message.rfind(url + ": ", 0) == 0) message.erase(0, url.size() + 2);
        failed(message);
    }
    if (reply.status < 200 || reply.status > 299)
        throw UploadFailed{"HTTP error " + std::to_string(reply.status) +
                           (reply.reason.empty() ? "" : ": " + reply.reason)};
    if (options.bytes) options.bytes(name, size, size);
    return "HTTP " + std::to_string(reply.status) + " " + reply_text(reply.body);
}

}  // namespace

void sleep_seconds(double seconds, std::stop_token stop) {
    if (seconds <= 0) return;
    // A Cancel between two files must not wait out the pause.
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    woken.wait_for(lock, stop, std::chrono::duration<double>(seconds), [] { return false; });
}

UploadResult upload_to_vlc(const std::string& host, const std::vector<fs::path>& paths,
                           const UploadProgress& progress, double gap, const Sleep& sleep,
                           const UploadOptions& options) {
    const std::string url = "http://" + host + "/upload.json";
    UploadResult result;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (i > 0 && sleep) sleep(gap, options.stop);
        if (options.stop.stop_requested()) {
            result.cancelled = true;
            break;
        }
        const std::string name = base::display(paths[i].filename());
        std::string detail;
        auto fail = [&](const std::string& description) {
            detail = first_chars(description, DETAIL_ERROR_CHARS);
            result.failures.emplace_back(name, first_chars(description, FAILURE_ERROR_CHARS));
        };
        Outcome outcome = Outcome::failed;
        try {
            detail = send_one(url, paths[i], name, options);
            result.sent.push_back(name);
            outcome = Outcome::sent;
        } catch (const base::Cancelled&) {
            result.cancelled = true;
            break;
        } catch (const ReplyMissing& r) {
            detail = first_chars(r.description, DETAIL_ERROR_CHARS);
            result.unanswered.push_back(name);
            outcome = Outcome::unanswered;
        } catch (const UploadFailed& f) {
            fail(f.description);
        } catch (const std::exception& e) {
            fail(e.what());
        }
        if (progress) progress(name, detail, outcome);
    }
    return result;
}

}  // namespace phone
