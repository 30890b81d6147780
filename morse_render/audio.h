// Keyed-tone synthesis and WAV output, and the audio conventions the whole
// system shares: the sample buffer, the duration rule and the PCM16 conversion.
// Long audio is made and written in blocks (KeyedText, WavWriter) so that it
// never has to be held whole.
//
//   auto samples = morse::render("CQ", morse::Timing(20));   // 22050 Hz, 600 Hz tone
//   morse::write_wav("cq.wav", samples);
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "base/big_alloc.h"
#include "morse_render/morse.h"

namespace morse {

// Mono audio, nominally in [-1, 1]; the rate travels beside it. Lesson-sized
// buffers come from the big-block allocator.
using Samples = std::vector<double, base::BigAllocator<double>>;

inline constexpr int SAMPLE_RATE = 22050;

// The duration rule: seconds x rate rounded to the nearest whole number, ties to even.
long long sample_count(double seconds, int sample_rate);

// The PCM16 conversion: clip to [-1, 1], x 32767, truncate toward zero.
int16_t to_pcm16(double sample);
std::vector<int16_t> to_pcm16(const Samples& samples);

// The shape of every keyed element: its pitch, the length of its raised-cosine
// rise and fall, and its level.
struct Tone {
    double freq = 600.0;
    double rise_ms = 5.0;
    double amplitude = 0.7;
};

// One keyed element: a sine between raised-cosine ramps. Returns the samples
// and the phase at which the sine would continue after the last one.
std::pair<Samples, double> render_tone(double seconds, double freq, int sample_rate, double rise_ms,
                                       double amplitude, double phase = 0.0);

// Keys a whole text between a silent lead-in and a silent tail. The sine of
// each tone continues the phase of the tone before it. UnknownCharacter as
// parse_text; ValueError when the lead-in or tail counts below zero samples,
// and as limits::check_lesson_seconds() when the whole would last too long.
Samples render(std::string_view text, const Timing& timing, double freq = 600.0,
               int sample_rate = SAMPLE_RATE, double rise_ms = 5.0, double amplitude = 0.7,
               double lead_in = 0.5, double tail = 0.5);

// A text parsed, timed and given its tone, ready to be keyed a stretch at a
// time: what render() does, for callers that write a long lesson in blocks
// without ever holding all of it. Any stretch comes out sample for sample as
// it does in the whole keying.
class KeyedText {
  public:
    // Fails as render(), before any audio is made.
    KeyedText(std::string_view text, const Timing& timing, const Tone& tone = {},
              int sample_rate = SAMPLE_RATE, double lead_in = 0.5, double tail = 0.5);
    // The number of samples the keying takes, lead-in and tail included.
    size_t size() const { return total_; }
    // Samples [from, from + count) of the keying, the gaps as zeros, into
    // out[0, count). from + count must not pass size().
    void key_range(double* out, size_t from, size_t count) const;

  private:
    struct Element {
        size_t at;
        long long count;
        double phase;  // where its sine starts
    };
    std::vector<Element> elements_;
    std::vector<double> ramp_;  // the rise and fall of an element, sample by sample
    Tone tone_;
    int sample_rate_;
    size_t total_ = 0;
};

// A 16-bit mono WAV file written as its samples arrive: the canonical
// 44-byte header first, for the number of samples announced, then each block
// through the PCM16 conversion. The stream's own state tells of write errors.
class WavWriter {
  public:
    // Writes the header. ValueError for a rate <= 0 or more samples than the
    // format's 32-bit sizes can hold.
    WavWriter(std::ostream& out, uint64_t samples, int sample_rate = SAMPLE_RATE);
    void write(std::span<const double> block);
    // RuntimeError unless exactly the announced number of samples came.
    void finish() const;

  private:
    std::ostream& out_;
    uint64_t announced_;
    uint64_t written_ = 0;
    std::vector<char> bytes_;
};

// Writes a canonical 44-byte-header 16-bit mono WAV file through a temporary
// file and a rename. ValueError for a rate <= 0 or a buffer too large for the
// format's 32-bit sizes; IOError when the file cannot be written.
void write_wav(const std::filesystem::path& path, const Samples& samples,
               int sample_rate = SAMPLE_RATE);

}  // namespace morse
