// HTTP client on libcurl: GET, HEAD and POST with headers, a time-out for the
// connection and a stall limit, redirects followed, certificates verified;
// downloads into a file with a size cap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"

namespace base {

// Seconds without any data moving after which a transfer is given up.
inline constexpr double DEFAULT_STALL_SECONDS = 30;
// The least a download must average, in bytes a second, over every window of
// twice its stall limit (a minute by default): a server that drips a byte now
// and then never stalls, and would otherwise keep a download going for days.
inline constexpr double MIN_DOWNLOAD_RATE = 1024;

// A file sent from disk, as it is read, as the one part of a
// multipart/form-data POST; it is never held whole in memory.
struct HttpFilePart {
    std::string field;           // the form field's name
    std::filesystem::path path;  // the file
    std::string filename;  // the part's filename parameter (quotes, CR and LF as %22, %0D, %0A)
    std::string type;      // the part's Content-Type
};

// A transfer given up because no data moved for the request's read_timeout,
// or because it came more slowly than the request's min_rate.
class HttpStalled : public IOError {
  public:
    using IOError::IOError;
};

struct HttpRequest {
    std::string method = "GET";  // GET, HEAD or POST
    std::string url = {};
    std::vector<std::pair<std::string, std::string>> headers = {};
    std::string body = {};                        // sent with POST
    double connect_timeout = 10;                  // seconds to establish the connection
    double read_timeout = DEFAULT_STALL_SECONDS;  // seconds without any data moving, once
                                                  // connected, before giving up
    double total_timeout = 0;                     // seconds for the whole exchange; 0: no limit
    // > 0: every window of `rate_window` seconds from the connection on must
    // bring at least min_rate * rate_window bytes (a header's included).
    double min_rate = 0;
    double rate_window = 0;
    bool follow_redirects = true;  // to http and https addresses only
    size_t max_body = 0;           // > 0: keep this many body bytes, then stop reading;
                                   // ignored when a sink takes the body
    // POST: the body is this file, as a multipart form, instead of `body`.
    std::optional<HttpFilePart> file_part = {};
    // Called as the request's body goes out: bytes sent so far, of the total.
    std::function<void(std::uintmax_t sent, std::uintmax_t total)> on_sent = {};
    // Once a stop is requested the transfer ends, within about a tenth of a
    // second even when no byte moves, with Cancelled.
    std::stop_token stop = {};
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
// IOError when no reply arrives (no connection, time-out, cut-off transfer,
// "{url}: the server's reply header is too large", "{url}: the server
// redirects to an address that is not http or https"); a stall is
// HttpStalled "{url}: the transfer stalled (no data for {read_timeout} s)",
// a window below the minimum rate HttpStalled "{url}: the server sends too
// slowly: {bytes} bytes in {rate_window} s"; a stop requested is Cancelled.
HttpResponse http_request(const HttpRequest& request);
// The same with the body handed to `sink` as it arrives; an exception thrown
// by the sink aborts the transfer and goes on to the caller.
HttpResponse http_request(const HttpRequest& request, const HttpSink& sink);

// The size of the pieces in which a download is written and reported.
inline constexpr std::size_t DOWNLOAD_PIECE_BYTES = 65536;

// A download's bytes so far and the length the server stated (0 when it stated none).
using ByteProgress = std::function<void(std::uintmax_t got, std::uintmax_t total)>;

// A GET whose body goes into a file.
struct HttpDownload {
    std::string url;
    std::uintmax_t max_bytes = 0;                  // a larger body is refused
    double stall_timeout = DEFAULT_STALL_SECONDS;  // also the connection's time-out
    // Called after each piece written and after the last, shorter one.
    ByteProgress progress = {};
    // A stop requested ends the download as it ends a request, with Cancelled.
    std::stop_token stop = {};
};

// Writes the body of a GET of `download.url` into `file` (made empty first),
// in pieces of DOWNLOAD_PIECE_BYTES. Fails, with the file in any state, with
// Cancelled for a stop requested, IOError for network errors, stalls and a
// rate under MIN_DOWNLOAD_RATE over any window of twice `stall_timeout`, cut-off
// transfers, statuses outside 200 to 299 ("{url}: HTTP {status} {reason}")
// and a file that cannot be written;
// RuntimeError "{url}: the download is larger than {max} MB" as soon as the
// stated length or the bytes received pass max_bytes.
void http_download(const HttpDownload& download, const std::filesystem::path& file);

}  // namespace base
