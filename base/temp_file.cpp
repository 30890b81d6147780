#include "base/temp_file.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "base/errors.h"
#include "base/files.h"
#include "base/random.h"

#include <signal.h>
#include <unistd.h>

namespace base {

namespace {

constexpr std::string_view kPrefix = "ditmark-";
constexpr std::size_t kHexDigits = 16;
constexpr auto kStaleAge = std::chrono::hours(24);

// --- Removal on SIGINT, SIGTERM and SIGHUP --------------------------------
// The handler may only do what is safe inside a signal handler: it reads
// paths that were copied into fixed slots beforehand and unlinks them. A slot
// is claimed, filled and only then armed, so the handler never reads a path
// that is being written.

using Char = fs::path::value_type;
constexpr std::size_t kMaxPath = 4096;
constexpr int kSlots = 32;

struct Slot {
    std::atomic<bool> taken{false};
    std::atomic<bool> armed{false};
    Char path[kMaxPath] = {};
};
std::array<Slot, kSlots> g_slots;
static_assert(std::atomic<bool>::is_always_lock_free, "the handler reads these flags");

void unlink_now(const Char* path) noexcept {
    ::unlink(path);
}

void remove_and_end(int signal_number) {
    for (auto& slot : g_slots)
        if (slot.armed.load()) unlink_now(slot.path);
    // Ended by the signal as if nothing had caught it, so the parent sees why.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void watch_signals_once() {
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(SIGHUP)
        // A closed terminal ends a tool with SIGHUP.
        const int signals[] = {SIGINT, SIGTERM, SIGHUP};
#else
        const int signals[] = {SIGINT, SIGTERM};
#endif
        for (int signal_number : signals) {
            const auto previous = std::signal(signal_number, remove_and_end);
            // A program that handles or ignores the signal itself keeps doing so.
            if (previous != SIG_DFL && previous != SIG_ERR) std::signal(signal_number, previous);
        }
    });
}

// The slot that now holds `path`, or -1 when none is free or the path is too
// long (the file is then still removed by its owner and by the clean-up).
int watch(const fs::path& path) noexcept {
    const auto& native = path.native();
    if (native.size() >= kMaxPath) return -1;
    watch_signals_once();
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (!g_slots[i].taken.compare_exchange_strong(expected, true)) continue;
        std::memcpy(g_slots[i].path, native.c_str(), (native.size() + 1) * sizeof(Char));
        g_slots[i].armed.store(true);
        return i;
    }
    return -1;
}

void unwatch(int slot) noexcept {
    if (slot < 0) return;
    g_slots[slot].armed.store(false);
    g_slots[slot].taken.store(false);
}

// --- Processes ------------------------------------------------------------

unsigned long long current_process() {
    return static_cast<unsigned long long>(::getpid());
}

// True unless the system says that no process `id` exists.
bool process_exists(unsigned long long id) {
    const auto pid = static_cast<pid_t>(id);
    if (pid <= 0 || static_cast<unsigned long long>(pid) != id) return true;
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// --- Names ----------------------------------------------------------------

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool all_hex(std::string_view text) {
    for (char c : text)
        if (!is_hex(c)) return false;
    return true;
}

struct TempName {
    std::optional<unsigned long long> process;  // absent in the earlier naming
};

// The parts of a name made by TempFile: "ditmark-{pid}-{16 hex}{suffix}", or
// the earlier "ditmark-{16 hex}{suffix}"; std::nullopt for any other name.
std::optional<TempName> parse_name(std::string_view name) {
    if (!name.starts_with(kPrefix)) return std::nullopt;
    name.remove_prefix(kPrefix.size());
    const std::size_t digits = name.find_first_not_of("0123456789");
    if (digits > 0 && digits <= 19 && digits < name.size() && name[digits] == '-') {
        const std::string_view rest = name.substr(digits + 1);
        if (rest.size() >= kHexDigits && all_hex(rest.substr(0, kHexDigits)))
            return TempName{std::stoull(std::string(name.substr(0, digits)))};
    }
    if (name.size() >= kHexDigits && all_hex(name.substr(0, kHexDigits))) return TempName{};
    return std::nullopt;
}

bool older_than_a_day(const fs::path& path) {
    std::error_code ec;
    const auto written = fs::last_write_time(path, ec);
    return !ec && fs::file_time_type::clock::now() - written > kStaleAge;
}

}  // namespace

fs::path temp_folder() {
    fs::path folder;
    // The standard library takes a variable that is set but empty for a
    // folder named "", which fails; an empty one means "not set" here.
    folder = "/tmp";
    for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            folder = value;
            break;
        }
    }
    std::error_code is_folder_ec;
    if (!fs::is_directory(folder, is_folder_ec))
        throw IOError("the temporary folder " + display(folder) + " is not a folder");
    return folder;
}

TempFile::TempFile(const fs::path& folder, std::string_view suffix) {
    if (const int error = create(folder, suffix))
        throw IOError("cannot create a temporary file in " + display(folder) + ": " +
                      std::generic_category().message(error));
}

TempFile::TempFile(const fs::path& folder, std::string_view suffix, const fs::path& target) {
    if (const int error = create(folder, suffix)) throw_cannot_write(target, error);
}

int TempFile::create(const fs::path& folder, std::string_view suffix) {
    static const char digits[] = "0123456789abcdef";
    Rng rng = make_rng();
    const std::string stem = std::string(kPrefix) + std::to_string(current_process()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = stem;
        for (std::size_t i = 0; i < kHexDigits; ++i)
            name += digits[below(rng, 16)];
        const fs::path candidate = folder / path_from_utf8(name + std::string(suffix));
        // "x": created here or not at all. Watched only once it is ours; an
        // empty file left by a signal in between goes with the next clean-up.
        errno = 0;
        if (std::FILE* f = std::fopen(candidate.string().c_str(), "wbx")) {
            std::fclose(f);
            path_ = candidate;
            slot_ = watch(candidate);
            return 0;
        }
        // Only a name that is taken is worth another try.
        if (errno != EEXIST) return errno != 0 ? errno : EIO;
    }
    return EEXIST;
}

TempFile::~TempFile() {
    if (!moved_) {
        std::error_code ec;
        fs::remove(path_, ec);
    }
    unwatch(slot_);
}

void TempFile::move_to(const fs::path& target, const fs::path& shown) {
    std::error_code ec;
    fs::rename(path_, target, ec);
    if (ec)
        throw IOError("cannot write " + display(shown.empty() ? target : shown) + ": " +
                      ec.message());
    moved_ = true;
    unwatch(slot_);
    slot_ = -1;
}

void remove_stale_temp_files(const fs::path& folder, std::string_view suffix) noexcept {
    try {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string file_name = display(it->path().filename());
            if (!file_name.ends_with(suffix)) continue;
            const auto name = parse_name(file_name);
            if (!name) continue;
            std::error_code kind_ec;
            if (it->symlink_status(kind_ec).type() != fs::file_type::regular) continue;
            const bool owner_gone = name->process && *name->process != current_process() &&
                                    !process_exists(*name->process);
            if (owner_gone || older_than_a_day(it->path())) {
                std::error_code remove_ec;
                fs::remove(it->path(), remove_ec);
            }
        }
    } catch (...) {
        // A clean-up that cannot finish leaves the rest for the next run.
    }
}

}  // namespace base
