// MP3 output: a lesson's samples as a constant-bitrate mono MP3 file with an
// ID3v2.3 tag and an optional cover picture.
//
//   voice::write_mp3("lesson.mp3", samples, morse::SAMPLE_RATE, 64,
//                    {{"title", "K7 AB words"}, {"tracknumber", 3}}, "cover.jpg");
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "morse_render/audio.h"

namespace voice {

// A tag value: a text, or a number written in decimal. An empty text and the
// number 0 count as absent.
using TagValue = std::variant<std::string, long long>;
// Keys: "title", "album", "artist", "tracknumber", "genre", "albumartist".
using Tags = std::map<std::string, TagValue>;

// The ID3v2.3 frame of each tag key, in the order the frames are written.
extern const std::array<std::pair<const char*, const char*>, 6> TAG_FRAMES;

// Encodes `samples` (PCM16-converted) at `bitrate` kbps, quality 2, one
// channel, and writes the file through a temporary file renamed into place
// once audio and tags are complete. With non-empty `tags` it writes an ID3v2.3
// tag (no ID3v1); with an existing `artwork` file also one front-cover picture.
// ValueError for a rate or bitrate the encoder refuses; IOError when the file
// or its tag cannot be written. A cover that cannot be embedded only prints
// "# note: could not embed artwork: {error}" on standard error.
void write_mp3(const std::filesystem::path& path, const morse::Samples& samples,
               int sample_rate = morse::SAMPLE_RATE, int bitrate = 64, const Tags& tags = {},
               const std::optional<std::filesystem::path>& artwork = std::nullopt);

}  // namespace voice
