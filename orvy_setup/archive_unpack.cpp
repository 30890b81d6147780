/*
 * Unpacks the wanted part of a zip archive in two passes. The first walks the whole directory,
 * picks the entries that install_path accepts, and adds up their declared sizes against the limit;
 * the second writes those entries below the target folder. An archive over the limit is therefore
 * refused before the first file exists. Failures are thrown, and files already written stay behind
 * for the caller to remove, as install_data does with its staging folder.
 */
#include <zip.h>

#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "base/errors.h"
#include "base/files.h"
#include "orvy_setup/install_steps.h"
#include "orvy_setup/settings.h"

namespace setup::install_steps {

namespace {

using Archive = std::unique_ptr<zip_t, decltype(&zip_discard)>;

struct Planned {
    zip_uint64_t index;
    std::string path;
    zip_uint64_t size;
};

// The text belongs to the error object, so it is copied into a string before zip_error_fini
// releases it.
std::string format_error(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    return message;
}

// The deleter is zip_discard, not zip_close, because the archive is only read and has no changes
// to write back.
Archive open_archive(const fs::path& zip) {
    int code = 0;
    zip_t* archive = zip_open(base::display(zip).c_str(), ZIP_RDONLY, &code);
    if (!archive) throw base::RuntimeError(format_error(code));
    return Archive(archive, zip_discard);
}

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// A symbolic link stored by a Unix archiver: installing it as a file would
// put a path where lesson text belongs, and following it could leave the folder.
bool is_link(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0) return false;
    constexpr zip_uint32_t kTypeMask = 0170000, kLink = 0120000;
    // For entries made on Unix the upper 16 bits hold the file mode: a link with mode 0120777,
    // masked with 0170000, gives 0120000.
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & kTypeMask) == kLink;
}

std::vector<Planned> plan(zip_t* archive, std::uintmax_t limit) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count <= 0) throw base::RuntimeError("empty archive");
    const char* first = zip_get_name(archive, 0, 0);
    if (!first) throw base::RuntimeError(zip_strerror(archive));
    const std::string_view first_name(first);
    // The first entry's top folder counts as the wrapper of the archive: "repo-1/src/a.txt" gives
    // "repo-1/". Entries outside it keep their full name.
    const std::string prefix = std::string(first_name.substr(0, first_name.find('/'))) + "/";

    std::vector<Planned> wanted;
    std::uintmax_t total = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        const char* name = zip_get_name(archive, i, 0);
        if (!name) throw base::RuntimeError(zip_strerror(archive));
        auto path = install_path(name, prefix);
        if (!path || is_link(archive, i)) continue;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            throw base::RuntimeError(zip_strerror(archive));
        total += stat.size;
        // Both tests are needed, since the sum can wrap around. With limit 100 and total 90, a
        // declared size of 2^64 - 50 brings the total to 40, and only the second test stops it.
        if (total > limit || stat.size > limit)
            throw base::RuntimeError("the archive would unpack to more than " +
                                     std::to_string(limit / (1024 * 1024)) + " MB");
        wanted.push_back({i, std::move(*path), stat.size});
    }
    return wanted;
}

void write_entry(zip_t* archive, const Planned& entry, const fs::path& target) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec)
        throw base::IOError("cannot create the folder " + base::display(target.parent_path()) +
                            ": " + ec.message());
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> in(zip_fopen_index(archive, entry.index, 0),
                                                          zip_fclose);
    if (!in) throw base::RuntimeError(entry.path + ": " + zip_strerror(archive));
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) throw base::IOError("cannot write " + base::display(target));
    std::vector<char> buffer(65536);
    zip_uint64_t written = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
        if (n < 0) throw base::RuntimeError(entry.path + ": " + zip_file_strerror(in.get()));
        if (n == 0) break;
        written += static_cast<zip_uint64_t>(n);
        // The size was judged before anything was written; an entry that
        // holds more than it declared is not trusted any further.
        if (written > entry.size)
            throw base::RuntimeError(entry.path + ": larger than the archive states");
        // Comes after the size check, so a piece that exceeds the declared size is never written.
        out.write(buffer.data(), static_cast<std::streamsize>(n));
        if (!out) throw base::IOError("cannot write " + base::display(target));
    }
    // The stream buffers, so a full disk may show only when close() flushes; the state is tested
    // once more for that.
    out.close();
    if (!out) throw base::IOError("cannot write " + base::display(target));
}

}  // namespace

std::optional<std::string> install_path(std::string_view entry_name, std::string_view prefix) {
    if (entry_name.empty() || entry_name.back() == '/') return std::nullopt;
    std::string_view path =
        starts_with(entry_name, prefix) ? entry_name.substr(prefix.size()) : entry_name;
    bool wanted = false;
    for (auto subtree : WANTED)
        wanted = wanted || starts_with(path, subtree);
    if (!wanted) return std::nullopt;
    size_t start = 0;
    for (;;) {
        // Each segment is checked, with both slash kinds as separators, so "a\..\b" is refused
        // just like "a/../b". A colon is refused because Windows reads it as a drive or stream
        // mark. In the last segment end is npos, and substr cuts the oversized length down.
        const size_t end = path.find_first_of("/\\", start);
        const std::string_view segment = path.substr(start, end - start);
        if (segment == ".." || segment.find(':') != std::string_view::npos) return std::nullopt;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return std::string(path);
}

// The plan is complete before the first write. The returned count leaves out skipped entries, and
// install_data records it in the manifest.
std::size_t unpack_wanted(const fs::path& zip, const fs::path& folder, std::uintmax_t limit) {
    const Archive archive = open_archive(zip);
    const std::vector<Planned> wanted = plan(archive.get(), limit);
    for (const auto& entry : wanted)
        write_entry(archive.get(), entry,
                    (folder / base::path_from_utf8(entry.path)).make_preferred());
    return wanted.size();
}

}  // namespace setup::install_steps
