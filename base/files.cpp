#include "base/files.h"

#include <cerrno>
#include <cmath>
#include <system_error>

#include "base/errors.h"
#include "base/format.h"
#include "base/temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

namespace {

// The suffix of an output's temporary file (a TempFile beside it).
constexpr std::string_view kTempSuffix = ".tmp";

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
// Before the mode, which a change of owner may clear bits of. False when
// `tmp` has not ended up with both.
bool keep_owner(const fs::path& old, const fs::path& tmp) {
    struct stat was {};
    if (::stat(old.c_str(), &was) != 0) return true;
    if (::chown(tmp.c_str(), was.st_uid, was.st_gid) != 0 &&
        ::chown(tmp.c_str(), static_cast<uid_t>(-1), was.st_gid) != 0) {
        // Not permitted: the new file keeps the process's own group.
    }
    struct stat now {};
    return ::stat(tmp.c_str(), &now) == 0 && now.st_uid == was.st_uid && now.st_gid == was.st_gid;
}

// Whether the regular file `target` may not be written: no write permission
// bit at all (which root, who may write anything, must respect too), or not
// writable by this process (another user's file, a read-only file system).
bool is_read_only(const fs::path& target, fs::perms perms) {
    constexpr auto any_write =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if ((perms & any_write) == fs::perms::none) return true;
    if (::access(target.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS)) return true;
    return false;
}

// Whether a rename onto `target` would lose something: its other hard links
// (they would keep the old content) or its owner and group.
bool must_write_in_place(const fs::path& target, bool owner_kept) {
    std::error_code ec;
    const auto links = fs::hard_link_count(target, ec);
    return !owner_kept || (!ec && links > 1);
}

// An open file descriptor, closed when it goes.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Copies the complete file `from` into the existing file `target`, in place:
// the inode, its links, owner and mode stay. The space is reserved before the
// first byte changes, so a full disk refuses the write while the old content
// is still whole.
void write_in_place(const fs::path& from, const fs::path& target, const fs::path& shown) {
    const Fd in{::open(from.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) throw_cannot_write(shown, errno);
    const Fd out{::open(target.c_str(), O_WRONLY | O_CLOEXEC)};
    if (out.fd < 0) throw_cannot_write(shown, errno);
    struct stat st {};
    if (::fstat(in.fd, &st) != 0) throw_cannot_write(shown, errno);
    const off_t size = st.st_size;
    if (size > 0) {
        const int reserved = ::posix_fallocate(out.fd, 0, size);
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL)
            throw_cannot_write(shown, reserved);
    }
    std::string buffer(1 << 20, '\0');
    for (;;) {
        const ssize_t got = ::read(in.fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw_cannot_write(shown, errno);
        if (got == 0) break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put =
                ::write(out.fd, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) throw_cannot_write(shown, errno);
            done += put;
        }
    }
    if (::ftruncate(out.fd, size) != 0 || ::fsync(out.fd) != 0) throw_cannot_write(shown, errno);
}

}  // namespace

void check_regular_input(const fs::path& path) {
    std::error_code ec;
    const fs::file_type type = fs::status(path, ec).type();
    if (type == fs::file_type::not_found || type == fs::file_type::none) return;
    if (type == fs::file_type::directory)
        throw IOError("cannot read " + display(path) + ": it is a folder");
    if (const char* kind = refused_kind(type))
        throw IOError("cannot read " + display(path) + ": it is " + kind + ", not a regular file");
}

void refuse_inputs_as_outputs(const std::vector<fs::path>& outputs,
                              const std::vector<fs::path>& inputs) {
    for (const fs::path& output : outputs) {
        if (output.empty()) continue;
        for (const fs::path& input : inputs) {
            std::error_code ec;
            if (!input.empty() && fs::equivalent(output, input, ec) && !ec)
                refuse(output,
                       "it is the same file as " + display(input) + ", an input of this run");
        }
    }
}

std::string read_file(const fs::path& path) {
    check_regular_input(path);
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
    if (path.empty()) throw IOError("cannot write: the path is empty");
    const fs::path target = link_target(path);
    std::error_code ec;
    const fs::file_status old = fs::status(target, ec);
    if (old.type() == fs::file_type::none) refuse(path, ec.message());
    if (const char* kind = refused_kind(old.type()))
        refuse(path, std::string("it is ") + kind + ", not a regular file");
    const bool replacing = fs::is_regular_file(old);
    if (replacing && is_read_only(target, old.permissions())) refuse(path, "it is read-only");

    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    remove_stale_temp_files(folder, kTempSuffix);
    TempFile tmp(folder, kTempSuffix, path);
    fill(tmp.path());
    if (replacing) {
        if (must_write_in_place(target, keep_owner(target, tmp.path()))) {
            write_in_place(tmp.path(), target, path);
            return;
        }
        fs::permissions(tmp.path(), old.permissions(), fs::perm_options::replace, ec);
        if (ec) refuse(path, ec.message());
    }
    tmp.move_to(target, path);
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
