// Phone transfer: finding VLC's "Sharing via WiFi" server on the local /24
// network and uploading rendered lessons to it. No widgets here: the window's
// Find phone and Send to VLC handlers take their values on the UI thread, run
// a worker body from this file on a thread of their own, and post its result
// back.
//
//   // Find phone (worker thread):
//   if (auto host = phone::find_worker(known, say)) post(set field, save, say(found_line(*host)));
//
//   // Send to VLC (UI thread, then worker thread):
//   auto start = phone::plan_send(vlc_ip, outdir, job_files);
//   if (!start.refusal.empty()) say(start.refusal);
//   else run([=] { if (phone::send_worker(start.host, start.paths, say)) post(send_finished); });
//
// Nothing here throws for network reasons: a scan that finds nothing returns
// no value, and an upload reports each file's failure and goes on.
//
//   else run([=] { auto r = phone::send_worker(start.host, start.paths, say); post(mark r.sent);
//   });
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace phone {

namespace fs = std::filesystem;

// The port of VLC's sharing server.
inline constexpr int PORT = 80;
// Connection time-outs in seconds: the address already known, each scanned address.
inline constexpr double KNOWN_TIMEOUT = 0.6;
inline constexpr double SCAN_TIMEOUT = 0.25;
// Connection attempts that run at once during a scan.
inline constexpr int SCAN_THREADS = 64;
// Time-out of the start-page request, and how much of the page is examined.
inline constexpr double PAGE_TIMEOUT = 1.0;
inline constexpr size_t PAGE_BYTES = 4000;
// Pause between two uploads, and the connection time-out of each upload request.
inline constexpr double GAP = 2.0;
inline constexpr double UPLOAD_TIMEOUT = 120.0;
// Seconds an upload may go without a byte moving either way before it fails
// with STALLED.
inline constexpr double UPLOAD_STALL = 20.0;
inline constexpr std::string_view STALLED = "the phone stopped answering";
// A file whose every byte went out, but whose reply did not come: the phone
// has most likely stored it, so sending it again would make a second copy.
inline constexpr std::string_view REPLY_MISSING = "sent, reply missing";
// While the phone stores a file it has taken whole, before its reply.
inline constexpr std::string_view WAITING = "waiting for the phone's reply";

// A line for the activity log; callable from any thread.
using Say = std::function<void(const std::string& line)>;
// Sleeps for the given number of seconds, or until a stop is requested;
// tests pass one that only records.
using Sleep = std::function<void(double seconds, std::stop_token stop)>;
// Called once per scanned address, in ascending order.
using ScanProgress = std::function<void(const std::string& host)>;
// What became of one file: the phone confirmed it, it went out whole but the
// reply is missing, or it did not go up.
enum class Outcome { sent, unanswered, failed };
// Called once per file with its name, the detail text and what became of it.
using UploadProgress =
    std::function<void(const std::string& name, const std::string& detail, Outcome outcome)>;
// Called as a file's bytes go out: its name, the bytes sent and its size.
using ByteProgress =
    std::function<void(const std::string& name, std::uintmax_t sent, std::uintmax_t size)>;

// Sleeps on the calling thread; a stop requested ends the sleep at once.
void sleep_seconds(double seconds, std::stop_token stop = {});

// ---- Finding the phone -------------------------------------------------

// The first three parts of this computer's IPv4 address with a trailing ".",
// e.g. "192.168.1." for 192.168.1.37; "127.0.0." when no address can be
// learned (no network). Sends nothing.
std::string local_subnet();
// An address text up to and including its last "." ("" when it has none).
std::string subnet_prefix(std::string_view address);

// True when a TCP connection to host:port opens within `timeout` seconds;
// nothing is sent. Every failure (refused, unreachable, timed out, a name that
// does not resolve) answers false, and so does a stop requested, at once.
bool http_open(const std::string& host, int port = PORT, double timeout = SCAN_TIMEOUT,
               std::stop_token stop = {});

// One connection attempt, as http_open makes it; tests and the benchmark
// pass stand-ins that need no network.
using Attempt = std::function<bool(const std::string& host, int port, double timeout)>;

// Tries every host (SCAN_TIMEOUT each) on up to SCAN_THREADS threads and
// returns the open ones in the order given. `progress` sees each host in that
// order, on the calling thread, as soon as its answer and every earlier one
// are in. Every attempt has finished when this returns; an exception from
// `progress` goes on to the caller after that. Once `stop` is requested no
// more attempts start and the hosts not tried count as closed.
std::vector<std::string> scan_open_hosts(const std::vector<std::string>& hosts, int port = PORT,
                                         const ScanProgress& progress = {},
                                         const Attempt& attempt = {}, std::stop_token stop = {});

// True when GET "/" on host:port answers 2xx (redirects followed) within
// PAGE_TIMEOUT per connection and per read, and the first PAGE_BYTES of the
// page, decoded as UTF-8 and lower-cased, contain "vlc". Any failure: false;
// a stop requested: base::Cancelled, within a tenth of a second.
bool page_mentions_vlc(const std::string& host, int port = PORT, std::stop_token stop = {});

// The host of VLC's sharing server, or no value:
// 1. a non-empty `known` host whose port answers within KNOWN_TIMEOUT, unchecked;
// 2. else prefix + 1 .. prefix + 254 are tried on SCAN_THREADS threads, each
//    with SCAN_TIMEOUT; `progress` sees every address in ascending order;
// 3. the first open host (ascending) whose page mentions VLC;
// 4. else the one open host when exactly one was open.
// `prefix` defaults to local_subnet(); tests pass "127.0.0.".
// A stop requested ends it within a tenth of a second with base::Cancelled.
std::optional<std::string> find_vlc(const std::optional<std::string>& known = std::nullopt,
                                    const ScanProgress& progress = {},
                                    const std::optional<std::string>& prefix = std::nullopt,
                                    int port = PORT, std::stop_token stop = {});

// ---- Sending files -----------------------------------------------------

// The MIME type of a file name by its extension (any case): "audio/mpeg" for
// ".mp3"; "application/octet-stream" for an extension the table lacks.
std::string content_type(const fs::path& name);

struct UploadResult {
    std::vector<std::string> sent;                              // names, in order
    std::vector<std::pair<std::string, std::string>> failures;  // (name, error <= 80 chars)
    // Names whose every byte went out but whose reply did not come, in order.
    std::vector<std::string> unanswered;
    bool cancelled = false;  // a stop ended the upload; the files after `sent` were not tried
    // Every file went up and was confirmed, and there was at least one.
    bool all_sent() const {
        return failures.empty() && unanswered.empty() && !sent.empty() && !cancelled;
    }
};

// How an upload watches its files go out and is stopped.
struct UploadOptions {
    double stall = UPLOAD_STALL;  // seconds without progress before a file fails
    ByteProgress bytes = {};      // each file's bytes as they go out
    // Called once a file's last byte is out, while the phone's reply is awaited.
    std::function<void(const std::string& name)> waiting = {};
    std::stop_token stop = {};  // a stop ends the upload with base::Cancelled
};

// POSTs each file in order to "http://{host}/upload.json" (the host text as
// typed, so "name:port" works too) as the multipart form VLC's own page
// sends (the field "file" with the file's name and content type; the file
// read from disk as it goes), pausing `gap` seconds through `sleep` between
// two files. A 2xx reply (redirects followed) is a success with the
// detail "HTTP {status} {first 200 characters of the trimmed reply text}";
// anything else is a failure with the error's description as the detail (120
// characters) and in `failures` (80 characters); a connection that moves no
// byte for options.stall seconds fails with STALLED. When every byte of the
// file went out and only the reply failed to come (it stalled, or the
// connection ended without one), the file is `unanswered`, with the detail
// "sent, reply missing (...)". A file that is missing or
// cannot be read fails on its own. Every file has its turn until a stop is
// requested (then `cancelled`, and the file being sent is not counted);
// never throws for network or file reasons.
UploadResult upload_to_vlc(const std::string& host, const std::vector<fs::path>& paths,
                           const UploadProgress& progress = {}, double gap = GAP,
                           const Sleep& sleep = sleep_seconds, const UploadOptions& options = {});

// ---- Worker bodies and the window's texts ------------------------------

// The line the Find phone button logs before its worker starts.
inline constexpr std::string_view FIND_START_LINE = "looking for VLC ...";
// The line the window logs after it stored a found host.
std::string found_line(const std::string& host);

// The VLC IP field's text as the known host: trimmed; empty means none.
std::optional<std::string> known_host(std::string_view field_text);

// Find phone's worker: runs find_vlc without progress. On failure logs "no
// VLC found." and the four hint lines through `say` and returns no value; on
// success returns the host and logs nothing (the window stores it, saves the
// settings and logs found_line on the UI thread). A stop requested ends it
// with base::Cancelled and no line.
std::optional<std::string> find_worker(const std::optional<std::string>& known, const Say& say,
                                       const std::optional<std::string>& prefix = std::nullopt,
                                       int port = PORT, std::stop_token stop = {});

// What Send to VLC starts with, taken on the UI thread.
struct SendStart {
    std::string host;             // the VLC IP field, trimmed
    std::vector<fs::path> paths;  // outdir / each job's file, queue order, existing only
    std::string refusal;          // non-empty: log it and start no worker
};

// The send's host and files from the VLC IP field, the output folder field
// (untrimmed) and each queued job's "file" name. Refuses with "no VLC
// address; press Find phone first" or "nothing rendered yet".
SendStart plan_send(std::string_view vlc_ip, std::string_view outdir,
                    const std::vector<std::string>& job_files);

// Send to VLC's worker: logs "sending {n} file(s) to {host} ...", per file
// "  {name}  -> {detail}" when it went up, "  {name}: {detail}" when the reply
// is missing (with the advice to look on the phone before sending it again)
// or "  FAILED {name}: {detail}" when it did not go up (one line each), "sent
// {n} file(s)" and, when anything failed, the browser hint. Returns what went up and what failed;
// the window then marks the sent jobs. A stop requested ends it with "sending cancelled".
UploadResult send_worker(const std::string& host, const std::vector<fs::path>& paths,
                         const Say& say, const Sleep& sleep = sleep_seconds, double gap = GAP,
                         const UploadOptions& options = {});

// The line the window logs after clearing the job queue at the end of a send.
inline constexpr std::string_view READY_LINE = "ready for the next batch";

}  // namespace phone
