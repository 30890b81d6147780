// File names made from data (a lesson's class, name and preset), fitted to
// what a file system takes in one name.
//
//   base::fit_file_name("Intermediate-" + long_lesson + "-Recognition.mp3");
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// The most bytes a name may have on the common file systems (ext4, NTFS in
// UTF-16 units aside, APFS).
inline constexpr std::size_t kMaxFileNameBytes = 255;

// `name` (UTF-8) as it is when it has at most `max_bytes` bytes; else its stem
// cut at a character boundary, then "~" and 8 hex digits of a hash of the
// whole name, then its extension (from the last ".", when that is at most 16
// bytes), `max_bytes` in all. Names that differ anywhere, the cut part
// included, stay different; the same name always gives the same result.
std::string fit_file_name(std::string_view name, std::size_t max_bytes = kMaxFileNameBytes);

}  // namespace base
