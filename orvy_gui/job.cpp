#include "orvy_gui/job.h"

#include <array>

#include "base/errors.h"
#include "base/files.h"
#include "base/format.h"
#include "orvy_gui/cascade.h"
#include "orvy_gui/numbers.h"
#include "orvy_voice/mp3.h"

namespace gui {

namespace {

// The range the window allows a field: narrower than the pipeline's limits,
// it is what a lesson sensibly uses, so that a slip of the keyboard is caught
// when the job is added.
struct FieldRange {
    const char* caption;
    double lo;
    double hi;
    bool above_lo = false;  // lo itself is refused
};

constexpr FieldRange TONE{"Tone Hz", 100, 4000};
constexpr FieldRange WPM{"wpm", 0, 100, true};
constexpr FieldRange FWPM{"Farnsworth", 0, 100, true};
constexpr FieldRange MINUTES{"Morse minutes", 0, 600, true};
constexpr FieldRange DELAY_BEFORE{"Delay before", 0, 60};
constexpr FieldRange DELAY_AFTER{"Delay after", 0, 60};
constexpr FieldRange CW_GAIN{"CW gain", 0, 1};
constexpr FieldRange VOICE_GAIN{"Voice gain", 0, 1};
constexpr FieldRange VOICE_RATE{"Voice rate", 0.25, 4};

double field_number(const FieldRange& range, const std::string& text) {
    const double value = decimal_number(range.caption, text);
    const std::string head = std::string(range.caption) + ": " + base::fmt_shortest(value);
    if (range.above_lo && value <= range.lo)
        throw base::ValueError(head + " is not above " + base::fmt_g(range.lo));
    if (value < range.lo) throw base::ValueError(head + " is below " + base::fmt_g(range.lo));
    if (value > range.hi) throw base::ValueError(head + " is above " + base::fmt_g(range.hi));
    return value;
}

}  // namespace

voice::LessonJob checked_job(const Job& job, const lessons::LessonIndex& index) {
    voice::LessonJob out(voice::WINDOW_DEFAULTS);
    // The numbers first, in the order of the Settings panel's cells, so that
    // the message names the first field the user would look at.
    out.mins = field_number(MINUTES, job.mins);
    // The window's values always win over the preset's: the preset filled
    // the fields, and the user may have changed them since.
    out.wpm = field_number(WPM, job.wpm);
    out.fwpm = field_number(FWPM, job.fwpm);
    out.freq = field_number(TONE, job.freq);
    out.delay_before = field_number(DELAY_BEFORE, job.delay_before);
    out.delay_after = field_number(DELAY_AFTER, job.delay_after);
    out.cw_gain = field_number(CW_GAIN, job.cw_gain);
    out.voice_gain = field_number(VOICE_GAIN, job.voice_gain);
    out.voice_rate = field_number(VOICE_RATE, job.voice_rate);
    const long long bitrate = whole_number("kbps", job.bitrate);
    voice::check_bitrate("kbps", bitrate);
    out.bitrate = static_cast<int>(bitrate);

    const ShownLesson shown = shown_lesson(index, job.who, job.cls, job.group, job.lesson);
    out.type = shown.who;
    out.cls = shown.cls;
    out.group = shown.group;
    out.lesson = shown.lesson;
    out.preset = job.preset;
    out.letters = job.letters;
    out.voice = base::path_from_utf8(job.voice);
    return out;
}

void place_job(voice::LessonJob& lesson, const std::string& file, const JobPlace& place) {
    lesson.mp3 = place.outdir / base::path_from_utf8(file);
    lesson.album_mode = place.album_mode;
    lesson.track = place.track;
    lesson.cover = place.cover;
}

voice::LessonJob lesson_job(const Job& job, const lessons::LessonIndex& index,
                            const JobPlace& place) {
    voice::LessonJob out = checked_job(job, index);
    place_job(out, job.file, place);
    return out;
}

}  // namespace gui
