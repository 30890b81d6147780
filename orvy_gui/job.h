// One queued render request: a snapshot, as text, of the window's choices and
// settings when the user pressed Add, and the output file's name; and its
// check, which turns it into the pipeline's typed job.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "orvy_voice/lesson_job.h"

namespace lessons {
class LessonIndex;
}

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

// Where a job's file goes and how it is tagged: the window's settings when
// the render starts, and the job's place in the batch.
struct JobPlace {
    std::filesystem::path outdir;  // the Output folder
    std::filesystem::path cover;   // the cover picture; empty for none
    std::string album_mode;        // voice::album_name()'s mode
    long long track = 0;           // the job's number in the batch
};

// The job as the pipeline's typed job, its values checked as the window
// checks them when a job is added: every number read strictly from its text
// with a message that names the field's caption ("Tone Hz: 'x' is not a
// number", "kbps: '64.0' is not a whole number") and within the window's
// range for it ("Tone Hz: 20000 is above 4000", "wpm: 0 is not above 0"),
// the bitrate one that MP3 files at 22050 Hz can have
// (voice::check_bitrate), the lesson named by the index values that its
// menu texts stand for. The file's place (folder, cover, album, track) is
// left empty, and the seed of its random draws is 0. ValueError for a value that does not pass.
voice::LessonJob checked_job(const Job& job, const lessons::LessonIndex& index);

// The checked job given its place in a render.
void place_job(voice::LessonJob& lesson, const std::string& file, const JobPlace& place);

// checked_job() and place_job() together.
voice::LessonJob lesson_job(const Job& job, const lessons::LessonIndex& index,
                            const JobPlace& place);

}  // namespace gui
