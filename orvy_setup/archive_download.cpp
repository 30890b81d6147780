/*
 * Passes one archive download to the shared HTTP client and turns its byte counts into occasional
 * text lines plus an unthrottled byte callback.
 */
#include <utility>

#include "base/http.h"
#include "orvy_setup/install_steps.h"

namespace setup::install_steps {

namespace {

constexpr std::uintmax_t kReportEvery = 524288;

}  // namespace

void download(const std::string& url, const fs::path& file, const Progress& progress,
              double stall_timeout, std::uintmax_t max_bytes, std::stop_token stop,
              const base::ByteProgress& bytes) {
    base::http_download(
        {.url = url,
         .max_bytes = max_bytes,
         .stall_timeout = stall_timeout,
         .progress =
             [&](std::uintmax_t got, std::uintmax_t total) {
                 // True just after each half megabyte is passed: 525288 leaves 1000, less than a
                 // piece. With an unknown total only the byte callback runs.
                 if (total > 0 && got % kReportEvery < base::DOWNLOAD_PIECE_BYTES && progress)
                     progress("  " + std::to_string(got / 1024) + " of " +
                              std::to_string(total / 1024) + " KB");
                 if (bytes) bytes(got, total);
             },
         .stop = std::move(stop)},
        file);
}

}  // namespace setup::install_steps
