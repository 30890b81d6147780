// One lesson from its entry to a finished file: the pipeline that the
// orvy_voice tool and the window's render worker share. Settings and preset,
// cards, speaker, layout, audio, tags, album name and cover all happen here;
// the audio is made in blocks of about a second straight into the sink, so
// the memory a render needs does not grow with the lesson's length (each
// answer's audio goes after its last card). The lesson's loudness, with a
// target, is set per piece as README.md explains. Nothing here prints.
//
//   auto data = std::make_shared<const voice::LessonData>(lessons::data_layout(wordlists));
//   voice::LessonRenderer renderer(data);
//   voice::JobFiles files(job);
//   auto result = renderer.render_lesson(job, files, on_progress, stop_token);
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stop_token>
#include <string>
#include <tuple>
#include <vector>

#include "orvy_lessons/cards.h"
#include "orvy_lessons/settings.h"
#include "orvy_voice/assemble.h"
#include "orvy_voice/layout_loudness.h"
#include "orvy_voice/lesson_data.h"
#include "orvy_voice/lesson_job.h"
#include "orvy_voice/sinks.h"
#include "orvy_voice/timeline.h"

namespace voice {

// The work of one render: first its cards are laid out (their answers said),
// then its audio is written. Reported at least once a second of work.
struct RenderProgress {
    size_t cards = 0;
    size_t cards_total = 0;
    double seconds = 0;  // of audio written
    // 0 until every card is laid out; for a lesson laid out as it is written
    // (an MP3), estimate_seconds() until the end, kept above `seconds`.
    double seconds_total = 0;
};
using ProgressFn = std::function<void(const RenderProgress&)>;

// The job's lesson made ready, before any audio.
struct LessonPlan {
    lessons::Settings settings;  // the defaults, the job's tone, the preset, the job's values
    Playback playback;
    std::string preset_file;            // the preset's file name; empty without a preset
    std::string file_name;              // the entry's "fileName" as text
    std::filesystem::path lesson_file;  // where that file is
    std::vector<lessons::Word> cards;
};

// What became of a job's cover picture.
enum class Cover {
    none,        // the job has none
    missing,     // no file at its path
    unreadable,  // there, but it could not be read (the reason in cover_problem)
    left_out,    // read, but the sink takes no picture (a WAV, an MP3 without tags)
    embedded,
};

// What went into the file.
struct RenderResult {
    LessonStats stats;  // cards, keyed, spoken, dropped characters
    uint64_t samples = 0;
    double seconds = 0;
    uintmax_t bytes = 0;  // what the sink wrote
    Cover cover = Cover::none;
    std::string cover_problem;
    std::string title, artist;  // the MP3's
};

// "20/12": the character and effective speeds of settings.
std::string speeds_text(const lessons::Settings& settings);

class LessonRenderer {
  public:
    // Renders from `data`, which stays shared and read only.
    explicit LessonRenderer(std::shared_ptr<const LessonData> data);

    // The job's settings and cards: the preset of the job's class applied
    // over the defaults and the job's tone, the job's values over both, the
    // entry found and its cards drawn from a generator seeded with job.seed.
    // MissingData "no presets at {folder}" for a preset without presets; fails
    // as PresetLibrary::load(), lessons::apply_size_options(),
    // LessonIndex::find() and LessonIndex::cards().
    LessonPlan plan(const LessonJob& job) const;

    // The files a render of `plan` reads: the index, the spoken-text rules,
    // the preset's files, the lesson file, the voice model and its config,
    // the cover; for base::refuse_inputs_as_outputs().
    std::vector<std::filesystem::path> inputs(const LessonJob& job, const LessonPlan& plan) const;

    // The job's voice, loaded at the first ask and kept for the renderer's
    // life (per model, rate and minimum word length): null without a voice.
    // Fails as the Speaker constructor.
    Speaker* speaker(const LessonJob& job);

    // The job's layout as a timeline, before anything is said or keyed: the
    // Morse and the pauses to the sample; each answer as long as the job's
    // speaker, when this renderer has loaded it, has it cached, else
    // estimated_answer_samples() at the job's voice rate. Loads no voice and
    // makes no audio, so it is cheap enough to follow every change of a
    // setting. Not to be called while render_lesson() runs on this renderer
    // in another thread (it reads the speaker's cache). Fails as plan() and
    // LessonLayout.
    LessonTimeline timeline(const LessonJob& job) const;

    // The job's length in seconds before anything is said or keyed, for a
    // queue to show: timeline()'s; without a voice the rendered length to
    // the sample. Fails as timeline().
    double estimate_seconds(const LessonJob& job) const;

    // Renders the job into `sink`: plan(), the speaker, the layout, then the
    // audio in blocks with the tags (title, artist, album, track, genre)
    // and the cover picture. For a sink that needs no length the layout is
    // made as the audio is read (LayOut::as_read): the same samples, the
    // first of them before later answers are said, and the pieces reach the
    // sink through laid_out(). `progress` reaches both totals exactly once,
    // after the sink has completed. Once `stop` is requested the render ends
    // within a block or a card with base::Cancelled, and the sink leaves no
    // output. Refused before any audio is made: a job in which nothing would
    // be audible (ValueError "nothing in this lesson would be audible: ..."),
    // a sink's file that is one of inputs() (IOError, as
    // base::refuse_inputs_as_outputs()), a cover that is neither a JPEG nor a
    // PNG (ValueError, as read_picture()); a cover that is not there or
    // cannot be read is left out and said in the result. Fails as plan(),
    // speaker(), LessonAudio and the sink.
    RenderResult render_lesson(const LessonJob& job, AudioSink& sink,
                               const ProgressFn& progress = {}, std::stop_token stop = {});

    // What a render's loudness pass measures of the job's lesson
    // (layout_loudness: its Morse keyed at amplitude 1, through the job's
    // band, the answers as long as they are guessed to be), stretches of it
    // or all of it. Fails as plan() and LessonLayout.
    LayoutLoudness loudness(const LessonJob& job, Hearing hearing,
                            const std::stop_token& stop = {}) const;

  private:
    // What a loudness target sets: the Morse's amplitude and the loudness
    // each answer is brought to (LUFS of the one channel).
    struct Levels {
        double morse_amplitude;
        double voice_lufs;
    };
    // The job's levels for its loudness target, from its Morse as keyed and
    // its answers' guessed lengths, before anything is said. Cancelled once
    // `stop` is requested.
    Levels levels(const LessonPlan& plan, const LessonJob& job, const std::stop_token& stop) const;
    LayoutLoudness loudness(const LessonPlan& plan, const LessonJob& job, Hearing hearing,
                            const std::stop_token& stop) const;

    // The layout of `plan` with the job's sound, its answers from `answers`.
    LessonLayout layout(const LessonPlan& plan, const LessonJob& job, Answers* answers) const;

    std::shared_ptr<const LessonData> data_;
    std::map<std::tuple<std::filesystem::path, double, double>, std::unique_ptr<Speaker>> speakers_;
};

}  // namespace voice
