// The steps of a lesson-data install, kept apart so that each can be checked
// on its own: the download into a temporary file, the unpacking of the
// archive's wanted entries, and the check that the unpacked data loads. Used
// by install_data(); not a public API.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "orvy_setup/lesson_data.h"

namespace setup::install_steps {

// GETs `url` into `file` (base::http_download). When the server stated the
// length, reports "  {got} of {total} KB" (whole KiB, rounded down) about
// every 512 KiB, so a slow link still shows movement without flooding the log,
// and hands `bytes` every piece written. A stop requested ends it with
// Cancelled. IOError for network errors, stalls (no byte for `stall_timeout` seconds),
// cut-off transfers and statuses outside 200 to 299 ("{url}: HTTP {status}
// {reason}"); RuntimeError "{url}: the download is larger than {max} MB" past
// `max_bytes`.
void download(const std::string& url, const fs::path& file, const Progress& progress,
              double stall_timeout, std::uintmax_t max_bytes, std::stop_token stop,
              const base::ByteProgress& bytes);

// Where an archive entry goes below the data folder: the entry's name without
// `prefix` (the archive's top folder, when the name starts with it), if that
// lies in one of the WANTED subtrees and is a plain relative file path.
// std::nullopt for folder entries, other subtrees, and names with ".." or
// drive-letter (":") segments between "/" or "\" separators.
std::optional<std::string> install_path(std::string_view entry_name, std::string_view prefix);

// Opens `zip`, judges every entry first (install_path, no links, the wanted
// entries' total size at most `limit`), then writes the wanted entries below
// `folder`. Returns the number of files written.
// RuntimeError: the ZIP reader's message, "empty archive", or an archive that
// would unpack to more than `limit`; IOError when a file cannot be written.
std::size_t unpack_wanted(const fs::path& zip, const fs::path& folder,
                          std::uintmax_t limit = MAX_UNPACKED_BYTES);

// Whether the unpacked data under `root` loads as the tools read it, judged
// by its shape: wordlists.json is a JSON object whose "fileOptions" is a list
// of objects, each "sort" a number; the wordify rules (src/configs/wordify.json)
// are a JSON object whose "wordifications" is a list, and the presets config
// (src/presets/config.json) is JSON, where they are present. Every file they
// name must load too: each lesson file of the index (read within
// base::MAX_TEXT_FILE_BYTES, a generator lesson as JSON), each set file of the
// presets config with its "options" list, each preset file of those options
// with its "morseSettings" list.
// Returns a warning per named file that the download lacks ("{file} is named
// in {file} but missing from the download"): the club's own data names some.
// RuntimeError "wordlists.json missing from the download" or "the download is
// not valid lesson data: {reason}", the reason naming the file.
std::vector<std::string> check_lesson_data(const fs::path& root);

}  // namespace setup::install_steps
