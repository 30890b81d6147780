#include <optional>
#include <system_error>

#include "base/errors.h"
#include "base/file_lock.h"
#include "base/files.h"
#include "base/temp_file.h"
#include "orvy_setup/folders.h"
#include "orvy_setup/install_steps.h"
#include "orvy_setup/lesson_data.h"
#include "orvy_setup/settings.h"

namespace setup {

namespace {

// "quillbank" -> "quillbank.new": the folders that live beside the data folder.
fs::path beside(const fs::path& root, const char* suffix) {
    fs::path p = root;
    p += suffix;
    return p;
}

bool is_folder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

void rename_or_throw(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec)
        throw base::IOError("cannot rename " + base::display(from) + " to " + base::display(to) +
                            ": " + ec.message());
}

// An install that ended between moving the data folder aside and moving the
// new one in left the only copy of the data in ".old"; put it back before
// anything else, so that this install cannot delete it.
void restore_interrupted_swap(const fs::path& root, const fs::path& old) {
    std::error_code ec;
    if (!fs::exists(root, ec) && is_folder(old)) rename_or_throw(old, root);
}

// Moves the unpacked data into place. Until the last rename the previous
// data stays whole, and when that rename fails it is moved back.
void swap_in(const fs::path& staging, const fs::path& root) {
    const fs::path old = beside(root, ".old");
    base::remove_quietly(old);
    std::error_code ec;
    const bool had_data = fs::exists(root, ec);
    if (had_data) rename_or_throw(root, old);
    fs::rename(staging, root, ec);
    if (ec) {
        if (had_data) {
            std::error_code back;
            fs::rename(old, root, back);
        }
        throw base::IOError("cannot rename " + base::display(staging) + " to " +
                            base::display(root) + ": " + ec.message());
    }
    base::remove_quietly(old);
}

// The most missing files an install names one by one.
constexpr std::size_t MAX_WARNING_LINES = 10;

}  // namespace

fs::path install_data(const fs::path& given_root, const Progress& progress,
                      std::uintmax_t max_download, std::stop_token stop,
                      const ByteProgress& bytes) {
    const Progress report = progress ? progress : [](const std::string&) {};
    const double stall_timeout = STALL_SECONDS();
    fs::path root = given_root.empty() ? data_dir() : given_root;
    if (!root.has_filename()) root = root.parent_path();  // "data/" names the folder "data"

    // Two installs into one root would share the staging folder. The lock is
    // the operating system's, so a crashed install never leaves it behind.
    const auto lock = base::FileLock::try_acquire(beside(root, ".lock"));
    if (!lock)
        throw base::RuntimeError("another lesson-data install into " + base::display(root) +
                                 " is still running");
    restore_interrupted_swap(root, beside(root, ".old"));

    std::optional<std::string> version;
    try {
        version = remote_version(10, stop);
    } catch (const base::Cancelled&) {
        throw;
    } catch (...) {
        // Without the ETag the install still works; the manifest records null.
    }

    const fs::path temp_folder = base::temp_folder();
    base::remove_stale_temp_files(temp_folder);

    report("downloading lesson data from TORVEK ...");
    const std::string url = ZIP_URL();
    const base::TempFile archive(temp_folder, ".zip");
    install_steps::download(url, archive.path(), report, stall_timeout, max_download, stop, bytes);

    const fs::path staging = beside(root, ".new");
    base::remove_quietly(staging);
    std::size_t count = 0;
    try {
        count = install_steps::unpack_wanted(archive.path(), staging);
        const std::vector<std::string> warnings = install_steps::check_lesson_data(staging);
        for (size_t i = 0; i < warnings.size() && i < MAX_WARNING_LINES; ++i)
            report("warning: " + warnings[i]);
        if (warnings.size() > MAX_WARNING_LINES)
            report("warning: " + std::to_string(warnings.size() - MAX_WARNING_LINES) +
                   " more files are named but missing");
        // Written before the swap, so the data and its record arrive together.
        write_manifest(Manifest{{"version", version ? Manifest(*version) : Manifest(nullptr)},
                                {"files", count},
                                {"source", url}},
                       staging);
        // The last moment at which a stop can still keep the previous data.
        if (stop.stop_requested()) throw base::Cancelled("lesson-data install cancelled");
        swap_in(staging, root);
    } catch (...) {
        base::remove_quietly(staging);
        throw;
    }
    report("installed " + std::to_string(count) + " lesson files");
    return root;
}

}  // namespace setup
