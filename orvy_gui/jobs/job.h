// One queued render request: the values of the Lesson and Settings panels
// when the user pressed Add, and the output file's name; and its check,
// which turns it into the pipeline's typed job.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "orvy_gui/settings/values.h"
#include "orvy_voice/lesson_job.h"

namespace lessons {
class LessonIndex;
}

namespace gui {

// What became of a queued job: rendered or not, then sent or not.
// After done, a send: sent (and gone from the list), unanswered (every byte
// went to the phone but its reply did not come) or upload_failed.
enum class JobState { queued, rendering, done, failed, cancelled, sent, unanswered, upload_failed };

struct Job {
    LessonChoice choice;      // the Lesson panel's menus
    LessonSettings settings;  // the Settings panel's numbers and voice
    std::string file;         // the output file's name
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
// range for it, the tools' range from morse_render/limits.h or a part of it,
// in the tools' words ("wpm: 0.5 is out of range (1 to 100 wpm)"),
// the bitrate one that MP3 files at 22050 Hz can have
// (voice::check_bitrate), Loudness and Keep-alive "off" or a level in
// their tools' range (with a Loudness the Voice balance is checked instead
// of the gains, which it does not use), the lesson named by the index values that its
// menu texts stand for. The file's place (folder, cover, album, track) is
// left empty, and the seed of its random draws is 0. ValueError for a value that does not pass.
voice::LessonJob checked_job(const Job& job, const lessons::LessonIndex& index);

// Whether a Loudness or Keep-alive text turns it off: OFF, in any case, with
// white space around it. Anything else is a level (or a slip that
// checked_job() refuses).
bool is_off(const std::string& text);

// The sound of a job in a line for its hover help in the queue:
// "Loudness -16 LUFS, voice balance 0 dB; keep-alive -60 dBFS".
std::string sound_text(const LessonSettings& settings);

// The checked job given its place in a render.
void place_job(voice::LessonJob& lesson, const std::string& file, const JobPlace& place);

// checked_job() and place_job() together.
voice::LessonJob lesson_job(const Job& job, const lessons::LessonIndex& index,
                            const JobPlace& place);

}  // namespace gui
