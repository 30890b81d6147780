// Whole-file reads and writes. Every output goes through replace_file(): the
// new content is written to a temporary file beside the target and renamed
// into place, so a reader never sees half a file and a failed write leaves
// the previous file as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

namespace base {

namespace fs = std::filesystem;

// The whole file as bytes; IOError when it cannot be read.
std::string read_file(const fs::path& path);

// The most a text or JSON file that the programs read whole may hold (lesson
// files, indexes, presets, rules, configs). The club's largest file is 22 kB;
// the cap keeps a wrong or hostile file from taking the memory of a run.
inline constexpr std::uintmax_t MAX_TEXT_FILE_BYTES = 4 * 1024 * 1024;

// read_file() of a file that may hold at most `max_bytes`; ValueError
// "{path} is too large: {size} MB, more than the {max} MB such a file may
// hold" for a larger one, before it is read.
std::string read_file(const fs::path& path, std::uintmax_t max_bytes);

// Writes `bytes` to `path` through replace_file().
void write_file_atomic(const fs::path& path, std::string_view bytes);

// Calls `fill` with a temporary path beside the file that `path` stands for;
// when it returns, renames the temporary file onto that file. What is at
// `path` decides the file:
//   - nothing, or a regular file: `path` itself; a file that was there keeps
//     its mode, and its owner and group where the process may set them;
//   - a symbolic link: the file it leads to (through any chain of links),
//     replaced in the same way; the link stays;
//   - anything else (a folder, a device, a FIFO, a socket): refused with
//     IOError "cannot write {path}: it is a FIFO, not a regular file" before
//     `fill` runs.
// When `fill` throws, the temporary file is removed and the exception goes
// on. A failed rename is IOError "cannot write {path}: {reason}".
void replace_file(const fs::path& path, const std::function<void(const fs::path& tmp)>& fill);

// A new file written front to back, usually the temporary file of
// replace_file(). Every failure is IOError "cannot write {shown}: {the
// system's reason}", naming the file the user asked for.
class FileWriter {
  public:
    FileWriter(const fs::path& path, const fs::path& shown);
    void write(std::string_view bytes);
    // The open stream, for writers that take a std::ostream; check() after
    // each use so that a failure names the system's reason while it is fresh.
    std::ostream& stream() { return out_; }
    void check() const;
    // Flushes and closes; the data counts as written only once this returns.
    void close();

  private:
    std::ofstream out_;
    fs::path shown_;
};

// IOError "cannot write {path}: {reason}" for the system error number `error`.
[[noreturn]] void throw_cannot_write(const fs::path& path, int error);

// A unique name beside `path` for a temporary file ("name.tmp-XXXXXX").
fs::path temp_path_beside(const fs::path& path);

// Removes a file or folder tree, ignoring errors (for clean-up paths).
void remove_quietly(const fs::path& path) noexcept;

// The path as UTF-8 text, for messages.
std::string display(const fs::path& path);
// A UTF-8 text as a path.
fs::path path_from_utf8(std::string_view utf8);

}  // namespace base
