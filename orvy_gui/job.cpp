#include "orvy_gui/job.h"

#include "base/files.h"
#include "morse_render/limits.h"
#include "orvy_gui/cascade.h"
#include "orvy_gui/numbers.h"
#include "orvy_voice/mp3.h"

namespace gui {

voice::LessonJob lesson_job(const Job& job, const lessons::LessonIndex& index,
                            const JobPlace& place) {
    namespace limits = morse::limits;
    voice::LessonJob out(voice::WINDOW_DEFAULTS);
    const ShownLesson shown = shown_lesson(index, job.who, job.cls, job.group, job.lesson);
    out.type = shown.who;
    out.cls = shown.cls;
    out.group = shown.group;
    out.lesson = shown.lesson;
    out.preset = job.preset;

    out.freq = decimal_number("Tone Hz", job.freq, limits::TONE);
    // The window's values always win over the preset's: the preset filled
    // the fields, and the user may have changed them since.
    out.wpm = decimal_number("wpm", job.wpm, limits::SPEED);
    out.fwpm = decimal_number("Farnsworth", job.fwpm, limits::SPEED);
    out.mins = decimal_number("Minutes", job.mins, limits::PRACTICE_MINUTES);
    out.delay_before = decimal_number("Delay before", job.delay_before, limits::PAUSE);
    out.delay_after = decimal_number("Delay after", job.delay_after, limits::PAUSE);

    out.cw_gain = decimal_number("CW gain", job.cw_gain, limits::GAIN);
    out.voice_gain = decimal_number("Voice gain", job.voice_gain, limits::GAIN);
    out.letters = job.letters;
    out.voice = base::path_from_utf8(job.voice);
    out.voice_rate = decimal_number("Voice rate", job.voice_rate, limits::VOICE_RATE);

    const long long bitrate = whole_number("kbps", job.bitrate, limits::BITRATE);
    voice::check_bitrate("kbps", bitrate);
    out.bitrate = static_cast<int>(bitrate);
    out.mp3 = place.outdir / base::path_from_utf8(job.file);
    out.album_mode = place.album_mode;
    out.track = place.track;
    out.cover = place.cover;
    out.seed = place.seed;
    return out;
}

}  // namespace gui
