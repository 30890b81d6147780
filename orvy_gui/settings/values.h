// What each panel of the window holds, as values: a panel gives its own with
// values(), takes them with set_values() and says changed() when the user or
// code changes them. The job that Add queues, the preview's timeline and the
// settings file (saved_settings.h) are made from these, never from widgets.
#pragma once

#include <map>
#include <string>

namespace gui {

// The Preset entry of a lesson rendered with the settings as typed.
inline constexpr const char* NO_PRESET = "(no preset)";

// The text of the Loudness, Keep-alive, S/N and Pitch choices that turns them off.
inline constexpr const char* OFF = "off";

// The Lesson panel (LessonPicker): the menus' texts as shown.
struct LessonChoice {
    std::string who = "STUDENT";  // For
    std::string cls;              // Class
    std::string group;            // Content
    std::string lesson;           // Lesson
    std::string preset;           // Preset, "(no preset)" included
    std::string letters;          // Letters

    // The chosen preset's name; empty for "(no preset)".
    std::string preset_name() const { return preset == NO_PRESET ? std::string() : preset; }

    bool operator==(const LessonChoice&) const = default;
};

// The band conditions in the Settings panel's Band row, as typed: read
// strictly when a job is checked (checked_band).
struct BandSettings {
    std::string snr;          // S/N in dB, or "off" (OFF) for no noise
    std::string crackles;     // atmospheric crackles per second
    std::string qsb_depth;    // fading, dB
    std::string qsb_period;   // fading, s
    std::string qrm;          // other stations: "350:-10:18, -220" or "none"
    std::string pitch_range;  // each card's tone: "400-900", or "off" (OFF)

    bool operator==(const BandSettings&) const = default;
};

// The lesson's numbers and voice in the Settings panel (SettingsPanel): the
// numbers as the user typed them, read strictly when a job is checked
// (checked_job), so that a slip is refused naming its caption.
struct LessonSettings {
    std::string mins;          // Morse minutes
    std::string wpm;           // character speed
    std::string fwpm;          // Farnsworth (overall) speed
    std::string freq;          // Tone Hz
    std::string delay_before;  // seconds of thinking time before the spoken answer
    std::string delay_after;   // seconds of silence after it
    std::string cw_gain;       // the Morse tone's amplitude
    std::string voice_gain;    // the spoken answer's gain
    std::string voice_rate;    // the speech rate
    std::string bitrate;       // kbps, a whole number
    std::string voice;         // the voice model's path; empty for Morse only
    // The sound for phones and cars: "off" (OFF) or a number each.
    std::string loudness;       // the lesson's loudness target, LUFS
    std::string voice_balance;  // with a loudness: the voice over the Morse, dB
    std::string keep_alive;     // the long pauses' noise bed, dBFS
    BandSettings band;          // what the Morse is heard through

    bool operator==(const LessonSettings&) const = default;
};

// Where the Settings panel puts the files and how it tags them.
struct OutputSettings {
    std::string outdir;      // Output folder
    std::string artwork;     // Cover art; empty for none
    std::string album_mode;  // Group by: "class", "content" or "drill"

    bool operator==(const OutputSettings&) const = default;
};

// The values a preset fills as the Settings panel showed them for one lesson
// and preset, by name ("wpm", "fwpm", "freq", "delay_before", "delay_after"),
// kept for each choice (choice_key()) so that coming back to it, also after
// a restart, shows them again.
using ShownValues = std::map<std::string, std::string>;
using ChoiceMemory = std::map<std::string, ShownValues>;

// The key of a lesson and preset in a ChoiceMemory: "STUDENT | BC1 | REA |
// REA Words | Slow" (For, Class, Content, Lesson, Preset).
inline std::string choice_key(const LessonChoice& c) {
    return c.who + " | " + c.cls + " | " + c.group + " | " + c.lesson + " | " + c.preset;
}

// The five values a preset fills in the Settings panel.
struct PresetValues {
    double wpm = 0;
    double fwpm = 0;
    double freq = 0;
    double delay_before = 0;
    double delay_after = 0;
};

}  // namespace gui
