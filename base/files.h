// Whole-file reads and writes. Every output goes through replace_file(): the
// new content is written whole to a temporary file beside the target first,
// so a failed write leaves the previous file as it was; then it is renamed
// into place, or, where a rename would lose something of the file that was
// there (its other hard links, its owner), copied into that file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

namespace fs = std::filesystem;

// The whole file as bytes; IOError when it cannot be read, "cannot read
// {path}: it is a FIFO, not a regular file" for anything but a regular file
// (through links).
std::string read_file(const fs::path& path);

// Refuses an input that is not a regular file, before it is opened, so that a
// FIFO or a device given as an input never blocks a run: IOError "cannot read
// {path}: it is a FIFO, not a regular file" (links followed). Nothing at the
// path passes: opening it names the reason.
void check_regular_input(const fs::path& path);

// Refuses an output that is the same file as one of the run's inputs (the
// same device and inode, through links), before anything is written: IOError
// "cannot write {output}: it is the same file as {input}, an input of this
// run". Empty paths, and outputs or inputs that do not exist, pass.
void refuse_inputs_as_outputs(const std::vector<fs::path>& outputs,
                              const std::vector<fs::path>& inputs);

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
// when it returns, puts the temporary file's content in that file's place.
// What is at `path` decides the file:
//   - nothing, or a regular file: `path` itself;
//   - a symbolic link: the file it leads to (through any chain of links),
//     replaced in the same way; the link stays;
//   - anything else (a folder, a device, a FIFO, a socket): refused with
//     IOError "cannot write {path}: it is a FIFO, not a regular file" before
//     `fill` runs.
// A file that was there is refused when it is read-only (no write permission
// bit, or not writable by this process): "cannot write {path}: it is
// read-only". Otherwise the new file takes its place by a rename, with the
// old file's mode and, where the process may set them, its owner and group;
// but when the old file has other hard links, or its owner or group cannot be
// given to the new file, the complete temporary file is copied into the old
// one (its space reserved first), which keeps the links, owner and mode.
// When `fill` throws, the temporary file is removed and the exception goes
// on. An empty `path` is IOError "cannot write: the path is empty"; a failed
// rename or copy is IOError "cannot write {path}: {reason}".
//
// The temporary file's name is short and does not grow with the target's
// ("ditmark-{process id}-{16 hex digits}.tmp", a base::TempFile): it is
// removed on SIGINT, SIGTERM and SIGHUP, and those of runs that have ended
// are removed from the folder before each write into it.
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

// Removes a file or folder tree, ignoring errors (for clean-up paths).
void remove_quietly(const fs::path& path) noexcept;

// The path as UTF-8 text, for messages.
std::string display(const fs::path& path);
// A UTF-8 text as a path.
fs::path path_from_utf8(std::string_view utf8);

}  // namespace base
