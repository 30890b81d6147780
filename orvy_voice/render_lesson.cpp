#include "orvy_voice/render_lesson.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "base/errors.h"
#include "base/files.h"
#include "base/format.h"
#include "base/random.h"
#include "base/text.h"
#include "orvy_voice/album.h"
#include "orvy_voice/download/voice_config.h"
#include "orvy_voice/loudness.h"

namespace voice {

namespace fs = std::filesystem;

namespace {

// About a second of audio: a cancel is seen within one block.
constexpr size_t kBlock = morse::SAMPLE_RATE;
// Progress is reported at most this often, and always at the end.
constexpr auto kReportEvery = std::chrono::milliseconds(100);

void throw_if_stopped(const std::stop_token& stop) {
    if (stop.stop_requested()) throw base::Cancelled("cancelled");
}

// The job's own values over the preset's.
void apply_job(const LessonJob& job, lessons::Settings& settings, Playback& playback) {
    if (job.wpm) settings.wpm = *job.wpm;
    if (job.fwpm) settings.fwpm = *job.fwpm;
    if (job.pre_space) settings.pre_space = *job.pre_space;
    if (job.mins) {
        settings.if_override_time = true;
        settings.override_mins = *job.mins;
    }
    lessons::apply_size_options(settings, job.min_size, job.max_size);
    if (job.no_spelling) playback.voice_spelling = false;
    if (job.speak_first) playback.speak_first = true;
    if (job.delay_before) playback.thinking_time = *job.delay_before;
    if (job.delay_after) playback.after_thinking_time = *job.delay_after;
    if (job.repeats) playback.repeats = *job.repeats;
    if (job.repeat_spacing) playback.repeat_spacing = *job.repeat_spacing;
}

// "REA Words - Recognition - 15/15wpm plain": the lesson (its content group
// first unless the lesson's name starts with it), the preset, the speeds and
// the letter mode.
std::string built_title(const LessonJob& job, const lessons::Settings& settings) {
    const std::string group = lessons::value_text(job.group);
    const std::string lesson = lessons::value_text(job.lesson);
    const std::string what =
        base::upper(lesson).rfind(base::upper(group), 0) == 0 ? lesson : group + " " + lesson;
    return what + " - " + (job.preset.empty() ? "custom" : job.preset) + " - " +
           speeds_text(settings) + "wpm " + job.letters;
}

Tags tags_for(const LessonJob& job, const std::string& title, const std::string& artist) {
    const std::string cls = lessons::value_text(job.cls);
    const std::string album =
        job.album.value_or(album_name(job.album_mode, cls, lessons::value_text(job.group),
                                      lessons::value_text(job.lesson), job.preset));
    Tags tags = {{"title", title},
                 {"album", album},
                 {"albumartist", class_name(cls)},
                 {"artist", artist},
                 {"genre", std::string("Speech")},
                 {"tracknumber", job.track}};
    // The band the Morse was heard through; a clean lesson's tag is as it was.
    if (job.conditions != morse::Conditions{})
        tags["comment"] = "Band conditions: " + morse::describe(job.conditions);
    return tags;
}

// A job with neither a tone nor a voice to hear makes a file of silence.
void check_audible(const LessonJob& job) {
    if (job.cw_gain > 0 || (!job.voice.empty() && job.voice_gain > 0)) return;
    throw base::ValueError(
        job.voice.empty()
            ? "nothing in this lesson would be audible: the Morse tone's gain is 0 and there is "
              "no voice"
            : "nothing in this lesson would be audible: the Morse tone's gain and the voice's "
              "gain are both 0");
}

// The job's cover picture, read before any audio is made. One that is not
// there or cannot be read is left out and said in `result`; one that is
// neither a JPEG nor a PNG is refused.
std::optional<Picture> read_cover(const fs::path& cover, RenderResult& result) {
    if (cover.empty()) return std::nullopt;
    std::error_code ec;
    if (!fs::exists(cover, ec)) {
        result.cover = Cover::missing;
        result.cover_problem = "cannot read " + base::display(cover) + ": there is no such file";
        return std::nullopt;
    }
    try {
        return read_picture(cover);
    } catch (const base::IOError& e) {
        result.cover = Cover::unreadable;
        result.cover_problem = e.what();
        return std::nullopt;
    }
}

// The ends a job's sound asks for: with the noise bed a lead-in long enough
// to wake a sink, and made for a car (loudness or keep-alive on) no more than
// a second of silence after the last sound. Off, the lesson's own pauses.
LessonEnds ends_of(const LessonJob& job) {
    LessonEnds ends;
    if (job.keep_alive) ends.lead_in = KeepAlive::LEAD_IN;
    if (job.keep_alive || job.loudness) ends.max_tail = MAX_TAIL_SECONDS;
    return ends;
}

// What the band adds to the job's Morse, for its timeline: empty when clean.
std::string band_text(const LessonJob& job) {
    return job.conditions.clean() ? std::string() : morse::describe(job.conditions);
}

// Each card's tone, from the job's pitch range and seed.
CardTones tones_of(const LessonJob& job) {
    return {job.conditions.pitch, job.seed};
}

// Reports progress at most every kReportEvery, and whenever forced.
class Reporter {
  public:
    explicit Reporter(const ProgressFn& progress) : progress_(progress) {}
    void operator()(const RenderProgress& now, bool force = false) {
        if (!progress_) return;
        const auto at = std::chrono::steady_clock::now();
        if (!force && at - last_ < kReportEvery) return;
        last_ = at;
        progress_(now);
    }

  private:
    const ProgressFn& progress_;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace

std::string speeds_text(const lessons::Settings& settings) {
    return base::fmt_g(settings.wpm) + "/" + base::fmt_g(settings.fwpm);
}

LessonRenderer::LessonRenderer(std::shared_ptr<const LessonData> data) : data_(std::move(data)) {}

LessonPlan LessonRenderer::plan(const LessonJob& job) const {
    LessonPlan plan;
    plan.settings.dit_frequency = plan.settings.dah_frequency = job.freq;
    if (!job.preset.empty()) {
        auto [file, values] =
            data_->preset_library().load(lessons::value_text(job.cls), job.preset);
        apply_preset(values, plan.settings, plan.playback, "preset file " + file);
        plan.preset_file = file;
    }
    apply_job(job, plan.settings, plan.playback);

    const base::Json& entry = data_->index->find(job.type, job.cls, job.group, job.lesson);
    base::Rng rng = base::make_rng(job.seed);
    plan.cards = data_->index->cards(entry, plan.settings, job.shuffle, rng);
    // cards() has made sure the entry names its file.
    plan.file_name = lessons::value_text(entry.at("fileName"));
    plan.lesson_file = data_->index->file(entry);
    return plan;
}

std::vector<fs::path> LessonRenderer::inputs(const LessonJob& job, const LessonPlan& plan) const {
    const lessons::DataLayout& layout = data_->layout;
    std::vector<fs::path> files = {layout.wordlists, layout.wordify, plan.lesson_file, job.cover};
    if (!plan.preset_file.empty())
        for (auto& file :
             data_->preset_library().files(lessons::value_text(job.cls), plan.preset_file))
            files.push_back(std::move(file));
    if (!job.voice.empty()) {
        files.push_back(job.voice);
        files.push_back(voice_config_path(job.voice));
    }
    return files;
}

Speaker* LessonRenderer::speaker(const LessonJob& job) {
    if (job.voice.empty()) return nullptr;
    const auto key = std::make_tuple(job.voice, job.voice_rate, job.min_word_secs);
    if (const auto it = speakers_.find(key); it != speakers_.end()) return it->second.get();
    // A model that fails to load is not kept: the next job tries again.
    auto speaker = std::make_unique<Speaker>(job.voice, job.voice_rate, 1.0, morse::SAMPLE_RATE,
                                             job.min_word_secs);
    return speakers_.emplace(key, std::move(speaker)).first->second.get();
}

LessonLayout LessonRenderer::layout(const LessonPlan& plan, const LessonJob& job,
                                    Answers* answers) const {
    return LessonLayout(plan.cards, plan.settings, plan.playback, data_->wordifier.get(), answers,
                        morse::Tone{}.rise_ms, job.cw_gain, job.letters, ends_of(job),
                        tones_of(job));
}

LayoutLoudness LessonRenderer::loudness(const LessonJob& job, Hearing hearing,
                                        const std::stop_token& stop) const {
    return loudness(plan(job), job, hearing, stop);
}

LayoutLoudness LessonRenderer::loudness(const LessonPlan& plan, const LessonJob& job,
                                        Hearing hearing, const std::stop_token& stop) const {
    // The layout with every answer only as long as it is guessed to be, the
    // Morse keyed at amplitude 1: all that is measured before any speech.
    EstimatedAnswers estimates(nullptr, job.voice_rate);
    LessonLayout layout(plan.cards, plan.settings, plan.playback, data_->wordifier.get(),
                        job.voice.empty() ? nullptr : &estimates, morse::Tone{}.rise_ms, 1.0,
                        job.letters, ends_of(job), tones_of(job));
    while (layout.add_card())
        ;
    layout.say_pending();
    return layout_loudness(layout, job.conditions, plan.settings.dit_frequency, job.seed, stop,
                           hearing);
}

LessonRenderer::Levels LessonRenderer::levels(const LessonPlan& plan, const LessonJob& job,
                                              const std::stop_token& stop) const {
    const LayoutLoudness measure = loudness(plan, job, Hearing::sampled, stop);

    // The lesson's loudness is about the power mean of its Morse's and its
    // answers' over their lengths: with the answers balance dB over the
    // Morse, the Morse goes that much under the target.
    // The target holds for the MP3 as it plays: its samples go in that much
    // louder (a WAV of the lesson is the MP3's input).
    const double target = *job.loudness - DUAL_MONO_DB - mp3_level_db();
    const double morse_at_1 = measure.lufs;
    if (!std::isfinite(morse_at_1)) return {0.0, target};
    const double share =
        (measure.morse_samples + measure.voice_samples * std::pow(10.0, job.voice_balance / 10)) /
        (measure.morse_samples + measure.voice_samples);
    // A keyed sine peaks at its amplitude, between the samples too; the
    // band's mix as measured.
    const double amplitude = std::min(gain_of_db(target - 10 * std::log10(share) - morse_at_1),
                                      gain_of_db(TRUE_PEAK_AIM) / measure.peak);
    return {amplitude, morse_at_1 + 20 * std::log10(amplitude) + job.voice_balance};
}

LessonTimeline LessonRenderer::timeline(const LessonJob& job) const {
    const LessonPlan plan = this->plan(job);
    const Speaker* loaded = nullptr;
    if (const auto it =
            speakers_.find(std::make_tuple(job.voice, job.voice_rate, job.min_word_secs));
        it != speakers_.end())
        loaded = it->second.get();
    EstimatedAnswers answers(loaded, job.voice_rate);
    LessonLayout layout = this->layout(plan, job, job.voice.empty() ? nullptr : &answers);
    while (layout.add_card())
        ;
    layout.say_pending();
    layout.check_not_empty();
    LessonTimeline t = timeline_of(layout);
    t.band = band_text(job);
    return t;
}

double LessonRenderer::estimate_seconds(const LessonJob& job) const {
    return timeline(job).seconds();
}

RenderResult LessonRenderer::render_lesson(const LessonJob& job, AudioSink& sink,
                                           const ProgressFn& progress, std::stop_token stop) {
    Reporter report(progress);
    throw_if_stopped(stop);
    check_audible(job);
    const LessonPlan plan = this->plan(job);
    base::refuse_inputs_as_outputs(sink.outputs(), inputs(job, plan));
    RenderResult result;
    LessonHeader header;
    header.cover = read_cover(job.cover, result);
    Speaker* voice = speaker(job);
    throw_if_stopped(stop);

    RenderProgress done;
    done.cards_total = plan.cards.size();
    report(done, true);
    LessonSound sound;
    sound.keep_alive = job.keep_alive;
    sound.ends = ends_of(job);
    sound.release_answers = true;
    sound.conditions = job.conditions;
    sound.seed = job.seed;
    double morse_amplitude = job.cw_gain;
    if (job.loudness) {
        const Levels levels = this->levels(plan, job, stop);
        morse_amplitude = levels.morse_amplitude;
        sound.voice_lufs = levels.voice_lufs;
    }
    // A sink that needs no length first gets its first samples before the
    // rest of the lesson is laid out and said.
    const bool as_read = !sink.needs_length();
    LessonAudio audio(
        plan.cards, plan.settings, plan.playback, data_->wordifier.get(), voice, job.voice_gain,
        morse::Tone{}.rise_ms, morse_amplitude, job.letters,
        [&](size_t cards) {
            throw_if_stopped(stop);
            done.cards = cards;
            report(done);
        },
        as_read ? LayOut::as_read : LayOut::first, sound);
    // Laid out as read, the length is known at the end only: until then the
    // total is the estimate, kept above what is written.
    const double estimate = as_read && progress ? estimate_seconds(job) : 0;
    if (!as_read) {
        result.samples = audio.size();
        result.seconds = static_cast<double>(result.samples) / morse::SAMPLE_RATE;
        done.seconds_total = result.seconds;
    }

    result.title = job.title.value_or(built_title(job, plan.settings));
    result.artist = job.artist.value_or(class_name(lessons::value_text(job.cls)));
    header.samples = result.samples;  // 0 when laid out as read
    header.timeline = timeline_of(audio.layout());
    header.timeline.band = band_text(job);
    header.tags = tags_for(job, result.title, result.artist);

    const SinkReport wrote = sink.accept(header, [&] {
        std::vector<double> block(kBlock);
        uint64_t written = 0;
        // Laid out as read, the pieces reach the sink before their samples:
        // `grown` starts as the header's pieces, next_piece is the layout's
        // first piece after them.
        LessonTimeline grown;
        size_t next_piece = as_read ? extend_timeline(grown, audio.layout(), 0) : 0;
        while (const size_t n = audio.read(block)) {
            throw_if_stopped(stop);
            if (as_read) {
                const size_t known = grown.pieces.size();
                next_piece = extend_timeline(grown, audio.layout(), next_piece);
                if (grown.pieces.size() > known)
                    sink.laid_out(std::span(grown.pieces).subspan(known));
            }
            sink.write(std::span(block).first(n));
            written += n;
            done.seconds = static_cast<double>(written) / morse::SAMPLE_RATE;
            if (as_read && estimate > 0) done.seconds_total = std::max(estimate, done.seconds + 1);
            // The totals are reached once the sink has completed.
            if (as_read || written < result.samples) report(done);
        }
        if (job.loudness && audio.silent())
            throw base::ValueError(
                "the lesson is silent: there is no Morse and no voice to bring "
                "to " +
                base::fmt_g(*job.loudness) + " LUFS");
    });
    result.stats = audio.stats();
    if (as_read) {
        result.samples = audio.size();
        result.seconds = static_cast<double>(result.samples) / morse::SAMPLE_RATE;
        done.seconds_total = result.seconds;
    }
    result.bytes = wrote.bytes;
    if (header.cover) result.cover = wrote.cover_embedded ? Cover::embedded : Cover::left_out;
    done.seconds = done.seconds_total;
    report(done, true);
    return result;
}

}  // namespace voice
