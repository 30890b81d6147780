// HTTP client on libcurl: GET, HEAD and POST with headers, a time-out for the
// connection and one for each read, redirects followed, certificates verified.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace base {

struct HttpRequest {
    std::string method = "GET";  // GET, HEAD or POST
    std::string url = {};
    std::vector<std::pair<std::string, std::string>> headers = {};
    std::string body = {};        // sent with POST
    double connect_timeout = 10;  // seconds to establish the connection
    double read_timeout = 30;     // seconds without any data before giving up
    double total_timeout = 0;     // seconds for the whole exchange; 0: no limit
    bool follow_redirects = true;
    size_t max_body = 0;  // > 0: keep this many body bytes, then stop reading;
                          // ignored when a sink takes the body
};

struct HttpResponse {
    long status = 0;
    std::map<std::string, std::string> headers;  // names lower-cased; the final reply's
    std::string body;                            // empty when streamed to a sink
    std::string reason;                          // the status line's reason text
};

// Receives the reply's headers once (before any body byte), then the body in chunks.
struct HttpSink {
    std::function<void(const HttpResponse& head)> on_head;
    std::function<void(const char* data, size_t size)> on_data;
};

// Performs the request and returns the reply, whatever its status.
// IOError when no reply arrives (no connection, time-out, cut-off transfer).
HttpResponse http_request(const HttpRequest& request);
// The same with the body handed to `sink` as it arrives; an exception thrown
// by the sink aborts the transfer and goes on to the caller.
HttpResponse http_request(const HttpRequest& request, const HttpSink& sink);

}  // namespace base
