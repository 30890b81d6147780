#include "base/file_name.h"

#include <cstdint>

namespace base {

namespace {

constexpr std::size_t kMaxExtension = 16;
constexpr std::size_t kMarkBytes = 9;  // "~" and 8 hex digits

// FNV-1a: the same on every system and build, so a name is fitted the same
// way in every run.
uint64_t name_hash(std::string_view text) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// The number of bytes of `text` up to `limit` that end on a character boundary.
std::size_t utf8_prefix(std::string_view text, std::size_t limit) {
    if (limit >= text.size()) return text.size();
    std::size_t end = limit;
    // A continuation byte (10xxxxxx) belongs to the character before it.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

}  // namespace

std::string fit_file_name(std::string_view name, std::size_t max_bytes) {
    if (name.size() <= max_bytes) return std::string(name);
    std::string_view extension;
    if (const auto dot = name.rfind('.');
        dot != std::string_view::npos && dot > 0 && name.size() - dot <= kMaxExtension)
        extension = name.substr(dot);
    if (max_bytes < kMarkBytes + extension.size()) extension = {};
    const std::string_view stem = name.substr(0, name.size() - extension.size());

    static const char digits[] = "0123456789abcdef";
    std::string mark = "~";
    const uint64_t hash = name_hash(name);
    for (int shift = 28; shift >= 0; shift -= 4)
        mark += digits[(hash >> shift) & 0xF];

    const std::size_t room =
        max_bytes > kMarkBytes + extension.size() ? max_bytes - kMarkBytes - extension.size() : 0;
    std::string out(stem.substr(0, utf8_prefix(stem, room)));
    out += mark;
    out += extension;
    return out.substr(0, utf8_prefix(out, max_bytes));
}

}  // namespace base
