#include "base/files.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <random>
#include <system_error>

#include "base/errors.h"
#include "base/format.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace base {

namespace {

// As many links as the system itself follows before it gives up.
constexpr int kMaxLinks = 40;

[[noreturn]] void refuse(const fs::path& path, const std::string& reason) {
    throw IOError("cannot write " + display(path) + ": " + reason);
}

// The file `path` stands for: `path` itself, or the end of its chain of
// symbolic links (relative links read from the folder that holds them).
fs::path link_target(const fs::path& path) {
    fs::path at = path;
    for (int hops = 0;; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec)) || ec) return at;
        if (hops == kMaxLinks) refuse(path, "too many levels of symbolic links");
        const fs::path next = fs::read_symlink(at, ec);
        if (ec) refuse(path, ec.message());
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
}

// What a file of this kind is called when it is refused; nullptr for the
// kinds that are written (nothing there yet, or a regular file).
const char* refused_kind(fs::file_type type) {
    switch (type) {
        case fs::file_type::not_found:
        case fs::file_type::regular:
            return nullptr;
        case fs::file_type::directory:
            return "a folder";
        case fs::file_type::block:
        case fs::file_type::character:
            return "a device";
        case fs::file_type::fifo:
            return "a FIFO";
        case fs::file_type::socket:
            return "a socket";
        default:
            return "of an unknown kind";
    }
}

// Gives `tmp` the owner and group of `old` as far as the process may: root
// sets both, another user at most the group (when it is one of its own).
// Before the mode, which a change of owner may clear bits of.
void keep_owner([[maybe_unused]] const fs::path& old, [[maybe_unused]] const fs::path& tmp) {
#if !defined(_WIN32)
    struct stat st {};
    if (::stat(old.c_str(), &st) != 0) return;
    if (::chown(tmp.c_str(), st.st_uid, st.st_gid) == 0) return;
    if (::chown(tmp.c_str(), static_cast<uid_t>(-1), st.st_gid) != 0) {
        // Not permitted: the new file keeps the process's own group.
    }
#endif
}

}  // namespace

std::string read_file(const fs::path& path) {
    // A folder opens as a stream on some systems and reports a bogus size.
    std::error_code ec;
    if (fs::is_directory(path, ec))
        throw IOError("cannot read " + display(path) + ": it is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw IOError("cannot read " + display(path));
    std::string bytes;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    if (size > 0) {
        bytes.resize(static_cast<size_t>(size));
        in.seekg(0);
        in.read(bytes.data(), size);
    }
    if (in.bad() || (size > 0 && !in)) throw IOError("cannot read " + display(path));
    return bytes;
}

std::string read_file(const fs::path& path, std::uintmax_t max_bytes) {
    const auto refuse = [&](std::uintmax_t size) {
        const auto mb = [](std::uintmax_t bytes) {
            return fmt_g(std::round(static_cast<double>(bytes) / (1024.0 * 1024) * 10) / 10);
        };
        throw ValueError(display(path) + " is too large: " + mb(size) + " MB, more than the " +
                         mb(max_bytes) + " MB such a file may hold");
    };
    std::error_code ec;
    if (const auto size = fs::file_size(path, ec); !ec && size > max_bytes) refuse(size);
    std::string bytes = read_file(path);
    // It may have grown since it was measured.
    if (bytes.size() > max_bytes) refuse(bytes.size());
    return bytes;
}

fs::path temp_path_beside(const fs::path& path) {
    static std::atomic<unsigned> counter{0};
    static const auto salt = std::random_device{}();
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    auto name = path.filename().string() + ".tmp-" + std::to_string(salt % 100000) + "-" +
                std::to_string(stamp % 1000000) + "-" + std::to_string(counter++);
    return path.parent_path() / name;
}

void remove_quietly(const fs::path& path) noexcept {
    std::error_code ec;
    fs::remove_all(path, ec);
}

void throw_cannot_write(const fs::path& path, int error) {
    // A stream that failed without the system naming a reason.
    refuse(path, error != 0 ? std::generic_category().message(error) : "the write failed");
}

FileWriter::FileWriter(const fs::path& path, const fs::path& shown) : shown_(shown) {
    errno = 0;
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) throw_cannot_write(shown_, errno);
}

void FileWriter::write(std::string_view bytes) {
    errno = 0;
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out_) throw_cannot_write(shown_, errno);
}

void FileWriter::check() const {
    if (!out_) throw_cannot_write(shown_, errno);
}

void FileWriter::close() {
    errno = 0;
    out_.close();
    if (!out_) throw_cannot_write(shown_, errno);
}

void replace_file(const fs::path& path, const std::function<void(const fs::path& tmp)>& fill) {
    const fs::path target = link_target(path);
    std::error_code ec;
    const fs::file_status old = fs::status(target, ec);
    if (old.type() == fs::file_type::none) refuse(path, ec.message());
    if (const char* kind = refused_kind(old.type()))
        refuse(path, std::string("it is ") + kind + ", not a regular file");
    const bool replacing = fs::is_regular_file(old);

    const fs::path tmp = temp_path_beside(target);
    try {
        fill(tmp);
        if (replacing) {
            keep_owner(target, tmp);
            fs::permissions(tmp, old.permissions(), fs::perm_options::replace, ec);
            if (ec) refuse(path, ec.message());
        }
        fs::rename(tmp, target, ec);
        if (ec) refuse(path, ec.message());
    } catch (...) {
        remove_quietly(tmp);
        throw;
    }
}

void write_file_atomic(const fs::path& path, std::string_view bytes) {
    replace_file(path, [&](const fs::path& tmp) {
        FileWriter out(tmp, path);
        out.write(bytes);
        out.close();
    });
}

std::string display(const fs::path& path) {
    auto u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

fs::path path_from_utf8(std::string_view utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace base
