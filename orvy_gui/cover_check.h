// Whether a written MP3 file really carries its cover picture: the render
// reads the tag back, because a picture that could not be embedded is only
// a note on standard error.
#pragma once

#include <filesystem>
#include <optional>

namespace gui {

// True when the file's ID3v2 tag holds at least one attached-picture (APIC)
// frame, false when it holds none (or there is no tag); std::nullopt when
// the file cannot be read as an MP3 file. Never throws.
std::optional<bool> has_cover_art(const std::filesystem::path& mp3);

}  // namespace gui
