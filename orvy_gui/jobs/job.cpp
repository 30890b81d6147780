#include "orvy_gui/jobs/job.h"

#include <array>
#include <optional>

#include "base/errors.h"
#include "base/files.h"
#include "base/format.h"
#include "base/text.h"
#include "morse_render/limits.h"
#include "orvy_gui/jobs/band.h"
#include "orvy_gui/jobs/numbers.h"
#include "orvy_gui/panels/cascade.h"
#include "orvy_voice/mp3.h"

namespace gui {

namespace {

// A field's caption and the range the window allows it: the pipeline's own
// (morse_render/limits.h), or a part of it where a lesson sensibly uses less,
// so that a slip of the keyboard is caught when the job is added.
struct FieldRange {
    const char* caption;
    base::Range range;
};

// The part [lo, hi] of `outer`; a part that is not inside it does not compile.
consteval base::Range part_of(const base::Range& outer, double lo, double hi) {
    if (lo < outer.lo || hi > outer.hi || lo > hi) throw "a window's range must lie in the limit";
    return {lo, hi, outer.unit};
}

namespace limits = morse::limits;
constexpr FieldRange MINUTES{"Morse minutes", part_of(limits::PRACTICE_MINUTES, 0.01, 600)};
constexpr FieldRange WPM{"wpm", limits::SPEED};
constexpr FieldRange FWPM{"Farnsworth", limits::SPEED};
constexpr FieldRange TONE{"Tone Hz", part_of(limits::TONE, 100, 4000)};
constexpr FieldRange DELAY_BEFORE{"Delay before", part_of(limits::PAUSE, 0, 60)};
constexpr FieldRange DELAY_AFTER{"Delay after", part_of(limits::PAUSE, 0, 60)};
constexpr FieldRange CW_GAIN{"CW gain", limits::GAIN};
constexpr FieldRange VOICE_GAIN{"Voice gain", limits::GAIN};
constexpr FieldRange VOICE_RATE{"Voice rate", part_of(limits::VOICE_RATE, 0.25, 4)};
constexpr FieldRange LOUDNESS{"Loudness", limits::LOUDNESS};
constexpr FieldRange VOICE_BALANCE{"Voice balance", limits::VOICE_BALANCE};
constexpr FieldRange KEEP_ALIVE{"Keep-alive", limits::KEEP_ALIVE};

double field_number(const FieldRange& field, const std::string& text) {
    return decimal_number(field.caption, text, field.range);
}

// A choice that is off (is_off()) or a number in the field's range.
std::optional<double> number_or_off(const FieldRange& field, const std::string& text) {
    if (is_off(text)) return std::nullopt;
    return field_number(field, text);
}

// A choice's text as the queue's hover help shows it: off, or with its unit.
std::string level_text(const std::string& text, const FieldRange& field) {
    return is_off(text) ? std::string(OFF) : base::trim(text) + " " + field.range.unit;
}

}  // namespace

bool is_off(const std::string& text) {
    return base::lower(base::trim(text)) == OFF;
}

std::string sound_text(const LessonSettings& s) {
    const std::string loudness =
        is_off(s.loudness) ? "Loudness off (CW gain " + base::trim(s.cw_gain) + ", voice gain " +
                                 base::trim(s.voice_gain) + ")"
                           : "Loudness " + level_text(s.loudness, LOUDNESS) + ", voice balance " +
                                 level_text(s.voice_balance, VOICE_BALANCE);
    return loudness + "; keep-alive " + level_text(s.keep_alive, KEEP_ALIVE);
}

voice::LessonJob checked_job(const Job& job, const lessons::LessonIndex& index) {
    voice::LessonJob out(voice::WINDOW_DEFAULTS);
    // The numbers first, in the order of the Settings panel's cells, so that
    // the message names the first field the user would look at.
    const LessonSettings& s = job.settings;
    out.mins = field_number(MINUTES, s.mins);
    // The window's values always win over the preset's: the preset filled
    // the fields, and the user may have changed them since.
    out.wpm = field_number(WPM, s.wpm);
    out.fwpm = field_number(FWPM, s.fwpm);
    out.freq = field_number(TONE, s.freq);
    out.delay_before = field_number(DELAY_BEFORE, s.delay_before);
    out.delay_after = field_number(DELAY_AFTER, s.delay_after);
    // With a loudness the gains are not used (and not shown): the balance
    // takes the voice gain's place.
    out.loudness = number_or_off(LOUDNESS, s.loudness);
    if (out.loudness) {
        out.voice_balance = field_number(VOICE_BALANCE, s.voice_balance);
    } else {
        out.cw_gain = field_number(CW_GAIN, s.cw_gain);
        out.voice_gain = field_number(VOICE_GAIN, s.voice_gain);
    }
    out.voice_rate = field_number(VOICE_RATE, s.voice_rate);
    const long long bitrate = whole_number("kbps", s.bitrate);
    voice::check_bitrate("kbps", bitrate);
    out.bitrate = static_cast<int>(bitrate);
    out.keep_alive = number_or_off(KEEP_ALIVE, s.keep_alive);
    out.conditions = checked_band(s.band);

    const LessonChoice& c = job.choice;
    const ShownLesson shown = shown_lesson(index, c.who, c.cls, c.group, c.lesson);
    out.type = shown.who;
    out.cls = shown.cls;
    out.group = shown.group;
    out.lesson = shown.lesson;
    out.preset = c.preset_name();
    out.letters = c.letters;
    out.voice = base::path_from_utf8(s.voice);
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
