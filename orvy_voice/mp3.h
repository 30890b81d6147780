// MP3 output: a lesson's samples as a constant-bitrate mono MP3 stream with
// an ID3v2.3 tag and an optional cover picture, encoded block by block.
//
//   std::ofstream file("lesson.mp3", std::ios::binary);
//   voice::Mp3Encoder mp3(file, 64);
//   mp3.write_tag({{"title", "K7 AB words"}, {"tracknumber", 3}}, &cover);
//   for (...) mp3.write(block);     // any block sizes: the bytes do not change
//   mp3.finish();
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "morse_render/audio.h"
#include "orvy_voice/loudness.h"

namespace voice {

// A tag value: a text, or a number written in decimal. An empty text and the
// number 0 count as absent.
using TagValue = std::variant<std::string, long long>;
// Keys: "title", "album", "artist", "tracknumber", "genre", "albumartist".
using Tags = std::map<std::string, TagValue>;

// The ID3v2.3 frame of each tag key, in the order the frames are written.
extern const std::array<std::pair<const char*, const char*>, 6> TAG_FRAMES;

// A cover picture as it goes into the tag.
struct Picture {
    std::string bytes;
    std::string mime;  // "image/png" or "image/jpeg"
};

// The picture in `path`, a PNG or a JPEG by its first bytes. IOError when the
// file cannot be read (or is not a regular file); ValueError "{path} is not a
// JPEG or PNG picture" when it is neither.
Picture read_picture(const std::filesystem::path& path);

// The bitrates, in kbps, of a mono MP3 stream at `sample_rate` that the
// encoder writes as asked, as LAME itself answers: at 22050 Hz (MPEG-2 Layer
// III) 32 to 160. LAME changes any other: a higher one to 160, a lower one
// (8 to 24 included) by lowering the sample rate. Callers check a bitrate
// from outside with check_bitrate() first.
std::vector<int> mp3_bitrates(int sample_rate = morse::SAMPLE_RATE);

// ValueError "{what}: {kbps} is not a bitrate of MP3 files at 22050 Hz; use
// one of 32, 40, ..., 160" unless `kbps` is one of mp3_bitrates(sample_rate).
void check_bitrate(std::string_view what, long long kbps, int sample_rate = morse::SAMPLE_RATE);

// How much louder an MP3 of this encoder plays than the samples it was given,
// in dB: LAME's stream decodes about 0.45 dB below its input, whatever the
// bitrate and the pitch. Asked of LAME once, by encoding and decoding a steady
// tone, so that a loudness target and the ReplayGain tags hold for the file
// as it is played.
double mp3_level_db();

// LAME's quality setting: how hard it searches for the best coding of each
// frame. `best` (2) for the clean signal; `noisy` (3, LAME's own default) for
// a lesson heard through band noise, whose pauses are full of noise where a
// clean lesson's are silence: best would take about 1.7 times as long to
// encode it, for no difference that can be heard in the noise.
enum class Mp3Quality { best = 2, noisy = 3 };

// The encoder: LAME at `quality`, one channel, constant bitrate, no Xing/Info
// frame and no ID3v1 tag, writing to `out` as the audio arrives. Its output
// does not depend on how the samples are cut into blocks. Not copyable.
class Mp3Encoder {
  public:
    // ValueError for a rate or bitrate the encoder refuses.
    Mp3Encoder(std::ostream& out, int bitrate = 64, int sample_rate = morse::SAMPLE_RATE,
               Mp3Quality quality = Mp3Quality::best);
    ~Mp3Encoder();
    Mp3Encoder(const Mp3Encoder&) = delete;
    Mp3Encoder& operator=(const Mp3Encoder&) = delete;

    // Before any audio: the ID3v2.3 tag of `tags` (text frames in TAG_FRAMES
    // order; Latin-1 where the text fits, else UTF-16), the ReplayGain frames
    // TXXX:REPLAYGAIN_TRACK_GAIN and TXXX:REPLAYGAIN_TRACK_PEAK and, when
    // given, one front-cover picture "Cover". Writes nothing for empty `tags`,
    // with or without a picture.
    //
    // The ReplayGain values are those of the samples as encoded (after the
    // PCM16 conversion), which are known only at the end: the frames are
    // written with values of the same width as the real ones ("+00.00 dB",
    // "0.000000"), and finish() writes the real ones over them, so the
    // stream must be seekable.
    void write_tag(const Tags& tags, const Picture* cover = nullptr);
    // The next samples, PCM16-converted. RuntimeError when LAME fails.
    void write(std::span<const double> block);
    // The last frames, then the ReplayGain values into the tag. RuntimeError
    // when LAME fails.
    void finish();

  private:
    struct Lame;
    std::unique_ptr<Lame> lame_;
    std::ostream& out_;
    std::vector<short> pcm_;
    std::vector<unsigned char> mp3_;
    // The ReplayGain measurement, from write_tag() on: the samples as
    // encoded, and where in the stream the frames' values are.
    std::unique_ptr<LoudnessMeter> meter_;
    std::vector<double> encoded_;
    std::streamoff gain_at_ = 0;
    std::streamoff peak_at_ = 0;
};

}  // namespace voice
