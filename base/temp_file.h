// Temporary files that do not outlive the run that made them: removed when
// their owner goes, when the process is ended by SIGINT, SIGTERM or SIGHUP,
// and, when a killed run left them behind, by the next run's clean-up. The
// downloads' files in the temporary folder and the outputs' files beside
// their targets (base::replace_file) are both of this kind.
//
//   base::remove_stale_temp_files(base::temp_folder());
//   base::TempFile archive(base::temp_folder(), ".zip");
//   fetch_into(archive.path());
//
// The names are "ditmark-{process id}-{16 hex digits}{suffix}", so a later run
// can tell its own leftovers from other programs' files and see whether the
// run that made one still exists.
#pragma once

#include <filesystem>
#include <string_view>

namespace base {

namespace fs = std::filesystem;

// The system's temporary folder: TMPDIR (then TMP, TEMP, TEMPDIR) when set
// and not empty, else the platform's default. IOError when it is not a folder.
fs::path temp_folder();

class TempFile {
  public:
    // A new, empty file in `folder`; created here or not at all, so no other
    // program's file is taken over. IOError when it cannot be created.
    TempFile(const fs::path& folder, std::string_view suffix);
    // The same, for a file that is to become `target`: a failure is IOError
    // "cannot write {target}: {the system's reason}".
    TempFile(const fs::path& folder, std::string_view suffix, const fs::path& target);
    // Removes the file unless it was moved into place (errors ignored).
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const fs::path& path() const { return path_; }

    // Renames the file onto `target`, replacing what is there; from then on
    // it is no longer temporary. IOError "cannot write {shown}: {reason}",
    // naming `target` unless `shown` is given.
    void move_to(const fs::path& target, const fs::path& shown = {});

  private:
    // The file, or the system's error number when it cannot be made.
    int create(const fs::path& folder, std::string_view suffix);

    fs::path path_;
    int slot_ = -1;  // where the signal handler finds the path; -1: not watched
    bool moved_ = false;
};

// Removes from `folder` the regular files of TempFile's naming whose process
// no longer exists or that were last written more than a day ago (those of
// the earlier naming, "ditmark-{16 hex digits}{suffix}", by age alone), so a
// download that is still being written is never taken. With a `suffix`, only
// names that end in it. Never fails.
void remove_stale_temp_files(const fs::path& folder, std::string_view suffix = {}) noexcept;

}  // namespace base
