#include "base/files.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>

#include "base/errors.h"

namespace base {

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

void replace_file(const fs::path& path, const std::function<void(const fs::path& tmp)>& fill) {
    const fs::path tmp = temp_path_beside(path);
    try {
        fill(tmp);
        std::error_code ec;
        fs::rename(tmp, path, ec);
        if (ec) throw IOError("cannot write " + display(path) + ": " + ec.message());
    } catch (...) {
        remove_quietly(tmp);
        throw;
    }
}

void write_file_atomic(const fs::path& path, std::string_view bytes) {
    replace_file(path, [&](const fs::path& tmp) {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) throw IOError("cannot write " + display(path));
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) throw IOError("cannot write " + display(path));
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
