// The steps of a lesson-data install, kept apart so that each can be checked
// on its own: a temporary file, the download into it, and the unpacking of
// the archive's wanted entries. Used by install_data(); not a public API.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "orvy_setup/lesson_data.h"

namespace setup::install_steps {

// A new, empty file in the system's temporary folder whose name ends in
// `suffix`; deleted (errors ignored) when this object goes.
class TempFile {
  public:
    explicit TempFile(std::string_view suffix);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// GETs `url` into `file`, written in 64 KiB chunks. When the server stated
// the length, reports "  {got} of {total} KB" (whole KiB, rounded down) about
// every 512 KiB, so a slow link still shows movement without flooding the log.
// IOError for network errors, time-outs, cut-off transfers and statuses
// outside 200 to 299 ("{url}: HTTP {status} {reason}").
void download(const std::string& url, const fs::path& file, const Progress& progress,
              double timeout);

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

}  // namespace setup::install_steps
