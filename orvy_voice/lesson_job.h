// A render request as typed values: which lesson, with which preset and
// settings, into which files with which tags. The orvy_voice tool builds one
// from its options, the window from a queued job; render_lesson() needs
// nothing else but the lesson data.
//
//   voice::LessonJob job(voice::TOOL_DEFAULTS);
//   job.cls = base::Json("BC1"); job.group = base::Json("REA"); job.lesson = base::Json("REA
//   Words"); job.preset = "Recognition"; job.mp3 = "rea.mp3";
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "morse_render/conditions.h"
#include "orvy_lessons/lesson_index.h"
#include "orvy_lessons/settings.h"

namespace voice {

// The values in which the tool and the window differ on purpose.
struct JobDefaults {
    double voice_gain;
    double cw_gain;
    std::string_view letters;
    std::optional<double> loudness;    // LUFS, dual mono; none: the linear gains
    std::optional<double> keep_alive;  // dBFS; none: pauses of digital zero
    // Over the preset; none: the preset's own (or the club's default).
    std::optional<double> wpm, fwpm;
    std::optional<double> mins;
    std::optional<double> delay_before, delay_after;
};
// orvy_voice: the tone a little below full level, the voice at half, letters
// plain, the preset's speeds and pauses, and the sound exactly as the gains
// make it, so existing scripts get the files they always got.
inline constexpr JobDefaults TOOL_DEFAULTS = {.voice_gain = 0.5,
                                              .cw_gain = 0.9,
                                              .letters = "plain",
                                              .loudness = {},
                                              .keep_alive = {},
                                              .wpm = {},
                                              .fwpm = {},
                                              .mins = {},
                                              .delay_before = {},
                                              .delay_after = {}};
// The window: the tone at full level under a softer voice, letters spelled;
// its files are for phones and cars: at podcast loudness, with pauses a
// Bluetooth sink stays awake through. Its number fields show these until a
// preset fills them.
inline constexpr JobDefaults WINDOW_DEFAULTS = {.voice_gain = 0.35,
                                                .cw_gain = 1.0,
                                                .letters = "spelled",
                                                .loudness = -16.0,
                                                .keep_alive = -60.0,
                                                .wpm = 14,
                                                .fwpm = 14,
                                                .mins = 5,
                                                .delay_before = 1.5,
                                                .delay_after = 2};

struct LessonJob {
    explicit LessonJob(const JobDefaults& defaults)
        : wpm(defaults.wpm),
          fwpm(defaults.fwpm),
          mins(defaults.mins),
          delay_before(defaults.delay_before),
          delay_after(defaults.delay_after),
          cw_gain(defaults.cw_gain),
          voice_gain(defaults.voice_gain),
          letters(defaults.letters),
          loudness(defaults.loudness),
          keep_alive(defaults.keep_alive) {}

    // The lesson entry, by the index values of its four levels (an absent
    // value matches any).
    lessons::Value type = base::Json("STUDENT");
    lessons::Value cls, group, lesson;
    std::string preset;  // a preset of the class, by name; empty for none

    // Under the preset: the tone's pitch in Hz (a preset's own pitch wins).
    double freq = lessons::Settings().dit_frequency;
    // Over the preset: each value given replaces the preset's or the default.
    std::optional<double> wpm, fwpm;
    std::optional<double> mins;  // practice time of a generated lesson
    std::optional<double> pre_space;
    std::optional<long long> min_size, max_size;  // as lessons::apply_size_options
    std::optional<double> delay_before, delay_after;
    std::optional<int> repeats;
    std::optional<double> repeat_spacing;  // in word spaces
    bool no_spelling = false;              // answers said as words
    bool speak_first = false;
    bool shuffle = false;  // a lesson text's cards shuffled by units

    // The sound.
    double cw_gain;               // the Morse tone's amplitude
    double voice_gain;            // the spoken answers' gain
    std::string letters;          // how single characters are said (voice::LETTER_MODES)
    std::filesystem::path voice;  // the voice model; empty for Morse only
    double voice_rate = 1.0;
    double min_word_secs = 0.0;  // Speaker::min_secs
    // With a loudness target the lesson is brought to it (LUFS as a mono
    // file played on both channels measures, under a true peak of -1 dBTP),
    // the voice to the Morse's loudness plus voice_balance dB, and the two
    // gains above are not used.
    std::optional<double> loudness;
    double voice_balance = 0;
    std::optional<double> keep_alive;  // the pauses' noise bed, dBFS
    // The band the Morse is heard through, and each card's pitch: clean (the
    // default of the tool and the window alike) adds nothing. Checked where
    // it comes in (morse::check_conditions).
    morse::Conditions conditions;

    // The files: an MP3, a WAV, or both.
    std::filesystem::path mp3, wav;
    int bitrate = 64;  // kbps; check_bitrate() where it comes in
    // The MP3's tags: each one given replaces the one built from the lesson.
    std::optional<std::string> title, artist, album;
    std::string album_mode = "class";  // album_name()'s mode for a built album
    long long track = 0;               // 0 for none
    std::filesystem::path cover;       // JPEG or PNG; empty for none

    // The one seed of every random draw of the render: the same job gives
    // the same file.
    uint64_t seed = 0;
};

}  // namespace voice
