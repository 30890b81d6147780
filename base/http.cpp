#include "base/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

#include "base/errors.h"
#include "base/files.h"
#include "base/format.h"
#include "base/net.h"

namespace base {

namespace {

void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

using Clock = std::chrono::steady_clock;

struct Transfer {
    CURL* handle = nullptr;
    const HttpSink* sink = nullptr;
    HttpResponse response;
    size_t max_body = 0;
    bool enough = false;  // max_body bytes are in; the rest is not wanted
    bool head_sent = false;
    std::exception_ptr failure;
    // The stall limit: the last moment data moved, once connected.
    double stall_seconds = 0;
    bool connected = false;
    Clock::time_point last_data = Clock::now();
    curl_off_t received = 0, sent = 0;
    bool stalled = false;
    // The bytes that arrived on the connection as the system counts them,
    // a header line still being read included; only while the count is known.
    bool counting_socket = false;
    curl_socket_t socket = CURL_SOCKET_BAD;
    bool socket_new = false;
    std::uint64_t socket_bytes = 0, arrived = 0;
    // The minimum rate: a window of `rate_window` seconds must bring
    // `min_rate` bytes a second.
    double min_rate = 0, rate_window = 0;
    Clock::time_point window_start = Clock::now();
    std::uint64_t window_bytes = 0;
    bool too_slow = false;
    std::uint64_t slow_bytes = 0;
    bool head_done = false;  // the final reply's header has ended
    const std::function<void(std::uintmax_t, std::uintmax_t)>* on_sent = nullptr;
};

std::string lower_ascii(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string strip(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    size_t e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    t->last_data = Clock::now();
    const std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line: a redirect's or the final reply's. Keep only the last.
        t->head_done = false;
        t->response.headers.clear();
        const size_t sp1 = line.find(' ');
        const size_t sp2 = sp1 == std::string::npos ? sp1 : line.find(' ', sp1 + 1);
        t->response.reason = sp2 == std::string::npos ? "" : strip(line.substr(sp2 + 1));
        // The status too, so that a sink's on_head can already judge the reply.
        t->response.status =
            sp1 == std::string::npos ? 0 : std::strtol(line.c_str() + sp1 + 1, nullptr, 10);
    } else if (line == "\r\n" || line == "\n") {
        t->head_done = true;
    } else if (const size_t colon = line.find(':'); colon != std::string::npos) {
        t->response.headers[lower_ascii(strip(line.substr(0, colon)))] =
            strip(line.substr(colon + 1));
    }
    return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    t->last_data = Clock::now();
    try {
        if (t->sink) {
            if (!t->head_sent) {
                t->head_sent = true;
                if (t->sink->on_head) t->sink->on_head(t->response);
            }
            if (t->sink->on_data) t->sink->on_data(data, size * count);
        } else if (t->max_body > 0) {
            const size_t room = t->max_body - t->response.body.size();
            t->response.body.append(data, std::min(room, size * count));
            if (t->response.body.size() == t->max_body) {
                t->enough = true;
                return 0;  // stops the transfer; perform() treats it as done
            }
        } else {
            t->response.body.append(data, size * count);
        }
    } catch (...) {
        t->failure = std::current_exception();
        return 0;  // aborts the transfer
    }
    return size * count;
}

// Adds what arrived on the connection since the last look; true when
// something did. A new connection (after a redirect) starts its own count.
bool count_arrivals(Transfer* t) {
    if (t->socket == CURL_SOCKET_BAD) return false;
    const std::optional<std::uint64_t> count = tcp_bytes_received(t->socket);
    if (!count) return false;
    t->counting_socket = true;
    const std::uint64_t added =
        t->socket_new || *count < t->socket_bytes ? *count : *count - t->socket_bytes;
    t->socket_new = false;
    t->socket_bytes = *count;
    t->arrived += added;
    return added > 0;
}

// libcurl tells the socket of each connection it opens (a redirect may open
// another) here; during a transfer it has no other way to name it.
int on_socket(void* user, curl_socket_t socket, curlsocktype) {
    auto* t = static_cast<Transfer*>(user);
    t->socket = socket;
    t->socket_new = true;
    return CURL_SOCKOPT_OK;
}

// True when the window that has just ended brought less than the minimum
// rate; a window starts when the connection is made and after each that passes.
bool too_slow(Transfer* t, Clock::time_point now) {
    if (t->min_rate <= 0 || t->rate_window <= 0) return false;
    if (std::chrono::duration<double>(now - t->window_start).count() < t->rate_window) return false;
    const std::uint64_t total =
        t->counting_socket ? t->arrived
                           : static_cast<std::uint64_t>(std::max<curl_off_t>(t->received, 0));
    const std::uint64_t brought = total - std::min(total, t->window_bytes);
    if (static_cast<double>(brought) < t->min_rate * t->rate_window) {
        t->slow_bytes = brought;
        return true;
    }
    t->window_start = now;
    t->window_bytes = total;
    return false;
}

// libcurl's own low-speed limit judges an average rate in whole seconds, so it
// also ends a link that sends a byte every two seconds and cannot be shorter
// than a second; this counts the time since any byte last moved, either way,
// which is what a stall is, and bytes of a header line still being read count
// as moving. The minimum rate is a limit of its own, over a longer window.
// Called at least once a second while nothing moves.
int on_progress(void* user, curl_off_t, curl_off_t received, curl_off_t send_total,
                curl_off_t sent) {
    auto* t = static_cast<Transfer*>(user);
    if (t->on_sent && *t->on_sent && sent != t->sent) {
        try {
            (*t->on_sent)(static_cast<std::uintmax_t>(sent),
                          static_cast<std::uintmax_t>(std::max<curl_off_t>(send_total, 0)));
        } catch (...) {
            t->failure = std::current_exception();
            return 1;
        }
    }
    const auto now = Clock::now();
    if (!t->connected) {
        // The connection has its own time-out; the stall clock starts after it.
        curl_off_t connect_time = 0;
        curl_easy_getinfo(t->handle, CURLINFO_CONNECT_TIME_T, &connect_time);
        if (connect_time <= 0) return 0;
        t->connected = true;
        t->last_data = now;
        t->window_start = now;
    }
    const bool arrived = count_arrivals(t);
    if (received != t->received || sent != t->sent || arrived) {
        t->received = received;
        t->sent = sent;
        t->last_data = now;
    }
    if (too_slow(t, now)) {
        t->too_slow = true;
        return 1;  // aborts the transfer
    }
    if (t->last_data == now) return 0;
    if (std::chrono::duration<double>(now - t->last_data).count() < t->stall_seconds) return 0;
    t->stalled = true;
    return 1;  // aborts the transfer
}

// How long the transfer waits for its sockets before it looks at the stop
// token again: a stop ends even a transfer on which nothing moves this soon.
constexpr int STOP_CHECK_MS = 100;

// Runs the transfer on `h` to its end and returns libcurl's result, or
// std::nullopt when a stop was requested first. Driven through a multi handle
// rather than curl_easy_perform, whose callbacks come only as data moves or
// once a second, so that the stop token is seen between short waits.
std::optional<CURLcode> run(CURL* h, const std::stop_token& stop) {
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(),
                                                                curl_multi_cleanup);
    if (!multi || curl_multi_add_handle(multi.get(), h) != CURLM_OK)
        throw IOError("cannot start an HTTP request");
    // Detaches the easy handle before either handle is freed, whatever ends the run.
    struct Attached {
        CURLM* multi;
        CURL* easy;
        ~Attached() { curl_multi_remove_handle(multi, easy); }
    } attached{multi.get(), h};
    for (int running = 1;;) {
        if (stop.stop_requested()) return std::nullopt;
        CURLMcode mc = curl_multi_perform(multi.get(), &running);
        if (mc == CURLM_OK && running > 0)
            mc = curl_multi_poll(multi.get(), nullptr, 0, STOP_CHECK_MS, nullptr);
        if (mc != CURLM_OK)
            throw IOError(std::string("cannot run an HTTP request: ") + curl_multi_strerror(mc));
        if (running == 0) break;
    }
    int left = 0;
    while (const CURLMsg* msg = curl_multi_info_read(multi.get(), &left))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) return msg->data.result;
    return CURLE_OK;
}

HttpResponse perform(const HttpRequest& request, const HttpSink* sink) {
    global_init();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) throw IOError("cannot start an HTTP request");
    CURL* h = curl.get();
    Transfer t;
    t.handle = h;
    t.sink = sink;
    t.max_body = request.max_body;
    t.stall_seconds = request.read_timeout;
    t.min_rate = request.min_rate;
    t.rate_window = request.rate_window;
    t.on_sent = &request.on_sent;
    char error[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::ceil(request.connect_timeout * 1000)));
    curl_easy_setopt(h, CURLOPT_SOCKOPTFUNCTION, on_socket);
    curl_easy_setopt(h, CURLOPT_SOCKOPTDATA, &t);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    if (request.total_timeout > 0)
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS,
                         static_cast<long>(std::ceil(request.total_timeout * 1000)));
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);

    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers)
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_list(headers,
                                                                            curl_slist_free_all);
    if (headers) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);

    std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(nullptr, curl_mime_free);
    if (request.method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (request.method == "POST" && request.file_part) {
        const HttpFilePart& file = *request.file_part;
        mime.reset(curl_mime_init(h));
        curl_mimepart* part = mime ? curl_mime_addpart(mime.get()) : nullptr;
        if (!part) throw IOError("cannot start an HTTP request");
        curl_mime_name(part, file.field.c_str());
        if (curl_mime_filedata(part, file.path.c_str()) != CURLE_OK)
            throw IOError("cannot read " + display(file.path));
        curl_mime_filename(part, file.filename.c_str());
        curl_mime_type(part, file.type.c_str());
        curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());
    } else if (request.method == "POST") {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    } else if (request.method != "GET") {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    const std::optional<CURLcode> rc = run(h, request.stop);
    if (t.failure) std::rethrow_exception(t.failure);
    if (!rc) throw Cancelled(request.url + ": cancelled");
    if (t.stalled)
        throw HttpStalled(request.url + ": the transfer stalled (no data for " +
                          fmt_g(request.read_timeout) + " s)");
    if (t.too_slow)
        throw HttpStalled(request.url +
                          ": the server sends too slowly: " + std::to_string(t.slow_bytes) +
                          " bytes in " + fmt_g(request.rate_window) + " s");
    if (*rc == CURLE_UNSUPPORTED_PROTOCOL && t.response.status >= 300 && t.response.status < 400)
        throw IOError(request.url +
                      ": the server redirects to an address that is not http or https");
    // libcurl refuses a header beyond its limit as if its own memory ran out.
    if (*rc == CURLE_OUT_OF_MEMORY && !t.head_done)
        throw IOError(request.url + ": the server's reply header is too large");
    if (*rc != CURLE_OK && !(*rc == CURLE_WRITE_ERROR && t.enough))
        throw IOError(request.url + ": " + (error[0] ? error : curl_easy_strerror(*rc)));
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &t.response.status);
    if (sink && !t.head_sent && sink->on_head) sink->on_head(t.response);
    return std::move(t.response);
}

}  // namespace

HttpResponse http_request(const HttpRequest& request) {
    return perform(request, nullptr);
}

HttpResponse http_request(const HttpRequest& request, const HttpSink& sink) {
    return perform(request, &sink);
}

namespace {

std::string status_error(const std::string& url, const HttpResponse& reply) {
    return url + ": HTTP " + std::to_string(reply.status) +
           (reply.reason.empty() ? "" : " " + reply.reason);
}

// A missing, empty or unreadable length counts as 0: not stated.
std::uintmax_t stated_length(const HttpResponse& head) {
    const auto it = head.headers.find("content-length");
    if (it == head.headers.end() || it->second.empty() || it->second[0] == '-') return 0;
    char* end = nullptr;
    errno = 0;
    const unsigned long long n = std::strtoull(it->second.c_str(), &end, 10);
    return *end == '\0' && errno == 0 ? n : 0;
}

[[noreturn]] void cannot_write(const fs::path& file) {
    const int error = errno;
    throw IOError("cannot write " + display(file) +
                  (error ? ": " + std::generic_category().message(error) : ""));
}

}  // namespace

void http_download(const HttpDownload& download, const fs::path& file) {
    const std::string& url = download.url;
    const auto too_large = [&] {
        return RuntimeError(url + ": the download is larger than " +
                            std::to_string(download.max_bytes / (1024 * 1024)) + " MB");
    };
    errno = 0;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) cannot_write(file);
    std::uintmax_t total = 0, got = 0;
    // libcurl hands the body over in pieces of its own size; they are
    // gathered into pieces of one size, the steps in which progress is counted.
    std::string piece;
    piece.reserve(DOWNLOAD_PIECE_BYTES);
    const auto write_piece = [&] {
        errno = 0;
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        if (!out) cannot_write(file);
        got += piece.size();
        piece.clear();
        if (download.progress) download.progress(got, total);
    };

    HttpSink sink;
    sink.on_head = [&](const HttpResponse& head) {
        if (head.status < 200 || head.status > 299) throw IOError(status_error(url, head));
        total = stated_length(head);
        if (total > download.max_bytes) throw too_large();
    };
    sink.on_data = [&](const char* data, std::size_t size) {
        if (got + piece.size() + size > download.max_bytes) throw too_large();
        while (size > 0) {
            const std::size_t take = std::min(size, DOWNLOAD_PIECE_BYTES - piece.size());
            piece.append(data, take);
            data += take;
            size -= take;
            if (piece.size() == DOWNLOAD_PIECE_BYTES) write_piece();
        }
    };
    const HttpResponse reply = http_request({.url = url,
                                             .connect_timeout = download.stall_timeout,
                                             .read_timeout = download.stall_timeout,
                                             .min_rate = MIN_DOWNLOAD_RATE,
                                             .rate_window = 2 * download.stall_timeout,
                                             .stop = download.stop},
                                            sink);
    if (reply.status < 200 || reply.status > 299) throw IOError(status_error(url, reply));
    if (!piece.empty()) write_piece();
    errno = 0;
    out.close();
    if (!out) cannot_write(file);
    if (total > 0 && got != total)
        throw IOError(url + ": the transfer ended after " + std::to_string(got) + " of " +
                      std::to_string(total) + " bytes");
}

}  // namespace base
