// One queued render request: a snapshot, as text, of the window's choices and
// settings when the user pressed Add, and the output file's name.
#pragma once

#include <string>

namespace gui {

struct Job {
    std::string who;           // For
    std::string cls;           // Class
    std::string group;         // Content
    std::string lesson;        // Lesson
    std::string preset;        // Preset; may be empty
    std::string letters;       // Letters
    std::string voice;         // the voice model's path; empty for Morse only
    std::string mins;          // Minutes
    std::string wpm;           // character speed
    std::string fwpm;          // Farnsworth (overall) speed
    std::string freq;          // Tone Hz
    std::string delay_before;  // seconds of thinking time before the spoken answer
    std::string delay_after;   // seconds of silence after it
    std::string cw_gain;       // the Morse tone's amplitude
    std::string voice_gain;    // the spoken answer's gain
    std::string voice_rate;    // the speech rate
    std::string bitrate;       // kbps, a whole number
    std::string file;          // the output file's name
};

}  // namespace gui
