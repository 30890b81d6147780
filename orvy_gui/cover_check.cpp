/*
 * Reads an MP3's ID3v2 tag through TagLib and keeps three outcomes apart: picture found, no
 * picture, file unreadable.
 */
#include "orvy_gui/cover_check.h"

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <system_error>

namespace gui {

std::optional<bool> has_cover_art(const std::filesystem::path& mp3) {
    try {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(mp3, ec)) return std::nullopt;
        // The false skips the audio properties, which a tag check does not need.
        TagLib::MPEG::File file(mp3.c_str(), false);
        if (!file.isValid()) return std::nullopt;
        const TagLib::ID3v2::Tag* tag = file.ID3v2Tag(false);
        if (!tag) return false;
        return !tag->frameListMap()["APIC"].isEmpty();
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace gui
