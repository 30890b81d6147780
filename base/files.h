// Whole-file reads and writes. Writes go to a temporary file beside the
// target and are renamed into place, so a reader never sees half a file and a
// failed write leaves the previous file as it was.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace base {

namespace fs = std::filesystem;

// The whole file as bytes; IOError when it cannot be read.
std::string read_file(const fs::path& path);

// Writes `bytes` to `path` through a temporary file and a rename.
void write_file_atomic(const fs::path& path, std::string_view bytes);

// Calls `fill` with a temporary path beside `path`; when it returns, renames
// the temporary file onto `path`. When `fill` throws, the temporary file is
// removed and the exception goes on.
void replace_file(const fs::path& path, const std::function<void(const fs::path& tmp)>& fill);

// A unique name beside `path` for a temporary file ("name.tmp-XXXXXX").
fs::path temp_path_beside(const fs::path& path);

// Removes a file or folder tree, ignoring errors (for clean-up paths).
void remove_quietly(const fs::path& path) noexcept;

// The path as UTF-8 text, for messages.
std::string display(const fs::path& path);
// A UTF-8 text as a path.
fs::path path_from_utf8(std::string_view utf8);

}  // namespace base
