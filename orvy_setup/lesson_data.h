// The club's lesson data: downloading the repository's branch archive,
// installing its four wanted subtrees into the data folder, and telling
// whether the archive now served differs from the installed one.
//
//   auto [newer, version] = setup::update_available();     // never fails
//   if (newer) setup::install_data({}, [](const std::string& line) { say(line); });
//
// The version of the lesson data is the archive's ETag. An install downloads
// the whole archive to a temporary file, unpacks the wanted entries into
// "<data folder>.new" and only then swaps that folder in, so an install that
// fails at any point leaves the previous data as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "base/http.h"
#include "base/json_file.h"

namespace setup {

namespace fs = std::filesystem;

// Receives one line of progress text (from the installing thread).
using Progress = std::function<void(const std::string& line)>;
// Receives a download's bytes so far and its stated length, 0 when unknown
// (from the installing thread).
using ByteProgress = base::ByteProgress;

// The record in manifest.json: "version" (the ETag or null), "files", "source".
using Manifest = base::Json;

// An archive whose wanted entries add up to more than this is refused.
inline constexpr std::uintmax_t MAX_UNPACKED_BYTES = 500ull * 1024 * 1024;
// The download of the archive stops past this many bytes: the same cap, as
// the wanted entries are most of the archive and it is compressed.
inline constexpr std::uintmax_t MAX_ARCHIVE_BYTES = MAX_UNPACKED_BYTES;

// The ETag of the lesson archive (HEAD request, at most `timeout` seconds),
// without the double quotes at its ends; std::nullopt when the reply has none.
// IOError for network errors and reply statuses outside 200 to 299; Cancelled
// when a stop is requested.
std::optional<std::string> remote_version(double timeout = 10, std::stop_token stop = {});

// The manifest under `root` (empty: the data folder); an empty object when it
// is missing, unreadable, malformed or not an object. Never fails.
Manifest read_manifest(const fs::path& root = {});

// Writes `info` as root/manifest.json (creating root): two-space indentation,
// non-ASCII as \u escapes, no line end after the closing brace.
// IOError when it cannot be written.
void write_manifest(const Manifest& info, const fs::path& root = {});

struct DataUpdate {
    bool available = false;              // the served archive differs from the installed one
    std::optional<std::string> version;  // the served archive's ETag, when learned
};

// Whether the lesson archive now served differs from the one recorded in the
// manifest under `root`. Offline, on any error or without an ETag:
// {false, std::nullopt}. Never fails and never waits longer than `timeout`;
// a stop requested ends it within a tenth of a second, as {false, std::nullopt}.
// How long the check may take, in seconds, unless told otherwise.
inline constexpr double DATA_CHECK_SECONDS = 10;
DataUpdate update_available(const fs::path& root = {}, double timeout = DATA_CHECK_SECONDS,
                            std::stop_token stop = {});

// Downloads the lesson archive and installs it into `root` (empty: the data
// folder), reporting "downloading lesson data from TORVEK ...", a line
// "  {got} of {total} KB" about every 512 KiB when the server states the
// length, "warning: {file} is named in {file} but missing from the download"
// for each of the first ten files the data names and lacks (and a count of
// the others), and "installed {count} lesson files"; `bytes` gets the archive's
// bytes after every piece of the download. The archive goes to a
// base::TempFile in the temporary folder, whose leftovers from killed runs
// are removed first. The connection and every pause in the transfer may last
// STALL_SECONDS(), and every window of twice that must bring
// base::MIN_DOWNLOAD_RATE. Returns the root.
// Fails, leaving the previous data untouched, with:
//   Cancelled when a stop is requested before the new data is swapped in
//     (a download on which nothing moves ends within about a tenth of a second);
//   RuntimeError when another install into the same root is running,
//     "empty archive", "wordlists.json missing from the download", the ZIP
//     reader's message for a body that is not a ZIP archive, when the wanted
//     entries would unpack to more than 500 MB, "{url}: the download is
//     larger than {max} MB" when the archive passes `max_download` bytes, and
//     "the download is not valid lesson data: {reason}" when the unpacked
//     data would not load (install_steps::check_lesson_data);
//   IOError for network errors, stalls, statuses outside 200 to 299 (the
//     message names the address and the status) and file-system errors;
//   ValueError for a bad TORVEK_STALL_SECONDS.
fs::path install_data(const fs::path& root = {}, const Progress& progress = {},
                      std::uintmax_t max_download = MAX_ARCHIVE_BYTES, std::stop_token stop = {},
                      const ByteProgress& bytes = {});

}  // namespace setup
