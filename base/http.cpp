#include "base/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>

#include "base/errors.h"

namespace base {

namespace {

void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    const HttpSink* sink = nullptr;
    HttpResponse response;
    size_t max_body = 0;
    bool enough = false;  // max_body bytes are in; the rest is not wanted
    bool head_sent = false;
    std::exception_ptr failure;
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
    const std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line: a redirect's or the final reply's. Keep only the last.
        t->response.headers.clear();
        const size_t sp1 = line.find(' ');
        const size_t sp2 = sp1 == std::string::npos ? sp1 : line.find(' ', sp1 + 1);
        t->response.reason = sp2 == std::string::npos ? "" : strip(line.substr(sp2 + 1));
        // The status too, so that a sink's on_head can already judge the reply.
        t->response.status =
            sp1 == std::string::npos ? 0 : std::strtol(line.c_str() + sp1 + 1, nullptr, 10);
    } else if (const size_t colon = line.find(':'); colon != std::string::npos) {
        t->response.headers[lower_ascii(strip(line.substr(0, colon)))] =
            strip(line.substr(colon + 1));
    }
    return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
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

HttpResponse perform(const HttpRequest& request, const HttpSink* sink) {
    global_init();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) throw IOError("cannot start an HTTP request");
    CURL* h = curl.get();
    Transfer t;
    t.sink = sink;
    t.max_body = request.max_body;
    char error[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::ceil(request.connect_timeout * 1000)));
    // A read time-out: give up when less than one byte a second arrives for that long.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME,
                     std::max(1L, static_cast<long>(std::ceil(request.read_timeout))));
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

    if (request.method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (request.method == "POST") {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    } else if (request.method != "GET") {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    const CURLcode rc = curl_easy_perform(h);
    if (t.failure) std::rethrow_exception(t.failure);
    if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && t.enough))
        throw IOError(request.url + ": " + (error[0] ? error : curl_easy_strerror(rc)));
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

}  // namespace base
