// An exclusive lock on a file, for work that must not run twice at once on
// the same folder, also across processes. The operating system drops the lock
// when the holder ends, so a crashed program never leaves it stuck.
//
//   auto lock = base::FileLock::try_acquire(folder_path + ".lock");
//   if (!lock) throw RuntimeError("already running");
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace base {

class FileLock {
  public:
    // Creates the lock file (and its folder) when missing and takes the lock
    // without waiting. std::nullopt when someone else holds it, this process
    // included; IOError when the file cannot be opened.
    static std::optional<FileLock> try_acquire(const std::filesystem::path& path);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();  // releases the lock; the file stays

  private:
    explicit FileLock(intptr_t handle) : handle_(handle) {}
    void release() noexcept;
    intptr_t handle_ = -1;
};

}  // namespace base
