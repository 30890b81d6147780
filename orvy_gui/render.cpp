#include "orvy_gui/render.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include "base/errors.h"
#include "base/files.h"
#include "base/format.h"
#include "base/random.h"
#include "morse_render/limits.h"
#include "orvy_gui/cascade.h"
#include "orvy_gui/cover_check.h"
#include "orvy_gui/numbers.h"
#include "orvy_lessons/lesson_index.h"
#include "orvy_lessons/settings.h"
#include "orvy_voice/album.h"
#include "orvy_voice/assemble.h"
#include "orvy_voice/engine/speaker.h"
#include "orvy_voice/mp3.h"
#include "orvy_voice/spoken/presets.h"
#include "orvy_voice/spoken/spoken_text.h"

namespace gui {

namespace fs = std::filesystem;

namespace {

// Loading a voice model is slow: every job with the same model and rate text
// shares one Speaker, and with it the Speaker's cache of spoken answers.
class SpeakerCache {
  public:
    voice::Speaker* get(const std::string& model, const std::string& rate_text) {
        if (model.empty()) return nullptr;
        const auto key = std::make_pair(model, rate_text);
        const auto it = speakers_.find(key);
        if (it != speakers_.end()) return it->second.get();
        const double rate = decimal_number("voice rate", rate_text, morse::limits::VOICE_RATE);
        // A model that fails to load is not cached: the next job tries again.
        auto speaker = std::make_unique<voice::Speaker>(base::path_from_utf8(model), rate);
        return speakers_.emplace(key, std::move(speaker)).first->second.get();
    }

  private:
    std::map<std::pair<std::string, std::string>, std::unique_ptr<voice::Speaker>> speakers_;
};

std::optional<fs::path> cover_art(const std::string& artwork, const Say& say) {
    if (artwork.empty()) {
        say("no cover art set (Settings > Cover art)");
        return std::nullopt;
    }
    const fs::path path = base::path_from_utf8(artwork);
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        say("cover art not found, skipping: " + artwork);
        return std::nullopt;
    }
    say("cover art: " + base::display(path.filename()));
    return path;
}

// " +art", " NO ART" or nothing, as the written file's tag shows.
std::string art_suffix(const fs::path& mp3, bool art_in_use) {
    if (!art_in_use) return "";
    const auto has = has_cover_art(mp3);
    if (!has) return "";
    return *has ? "  +art" : "  NO ART";
}

// One job, from its texts to a tagged MP3 file; the line that reports it.
std::string render_one(const RenderSnapshot& snap, const Job& job, int track,
                       const std::optional<fs::path>& art, SpeakerCache& speakers) {
    lessons::Settings settings;
    namespace limits = morse::limits;
    settings.dit_frequency = settings.dah_frequency =
        decimal_number("Tone Hz", job.freq, limits::TONE);
    voice::Playback playback;
    if (snap.presets && !job.preset.empty()) {
        const auto [file, preset] = snap.presets->load(job.cls, job.preset);
        voice::apply_preset(preset, settings, playback, "preset file " + file);
    }
    // The job's own values win over the preset's.
    settings.wpm = decimal_number("wpm", job.wpm, limits::SPEED);
    settings.fwpm = decimal_number("Farnsworth", job.fwpm, limits::SPEED);
    settings.if_override_time = true;
    settings.override_mins = decimal_number("Minutes", job.mins, limits::PRACTICE_MINUTES);
    playback.thinking_time = decimal_number("Delay before", job.delay_before, limits::PAUSE);
    playback.after_thinking_time = decimal_number("Delay after", job.delay_after, limits::PAUSE);

    if (!snap.index) throw base::RuntimeError("no lesson data loaded");
    const base::Json& entry = find_entry(*snap.index, job.who, job.cls, job.group, job.lesson);
    // A generator of the job's own: the process-wide one is not safe to share
    // with other threads that draw from it.
    base::Rng rng = base::make_rng();
    const auto cards = snap.index->cards(entry, settings, false, rng);

    voice::Speaker* speaker = speakers.get(job.voice, job.voice_rate);
    const double voice_gain = decimal_number("Voice gain", job.voice_gain, limits::GAIN);
    const double cw_gain = decimal_number("CW gain", job.cw_gain, limits::GAIN);
    const auto [samples, stats] = voice::assemble(cards, settings, playback, snap.wordifier.get(),
                                                  speaker, voice_gain, 5.0, cw_gain, job.letters);

    const fs::path path = base::path_from_utf8(snap.outdir) / base::path_from_utf8(job.file);
    const std::string preset = job.preset.empty() ? "custom" : job.preset;
    const std::string artist = voice::class_name(job.cls);
    const voice::Tags tags = {
        {"title", job.lesson + " - " + preset + " - " + base::fmt_g(settings.wpm) + "/" +
                      base::fmt_g(settings.fwpm) + "wpm " + job.letters},
        {"artist", artist},
        {"albumartist", artist},
        {"album", voice::album_name(snap.album_mode, job.cls, job.group, job.lesson, job.preset)},
        {"tracknumber", static_cast<long long>(track)},
        {"genre", std::string("Speech")},
    };
    const long long bitrate = whole_number("kbps", job.bitrate, limits::BITRATE);
    voice::write_mp3(path, samples, morse::SAMPLE_RATE, static_cast<int>(bitrate), tags, art);

    const auto seconds = static_cast<long long>(
        std::nearbyint(static_cast<double>(samples.size()) / morse::SAMPLE_RATE));
    return "  " + job.file + "  " + std::to_string(seconds) + "s  " + std::to_string(stats.cards) +
           " cards" + art_suffix(path, art.has_value());
}

}  // namespace

int render_jobs(const RenderSnapshot& snap, const Say& say) {
    const std::optional<fs::path> art = cover_art(snap.artwork, say);
    {
        std::error_code ec;
        fs::create_directories(base::path_from_utf8(snap.outdir), ec);
        if (ec)
            throw base::IOError("cannot create the output folder " + snap.outdir + ": " +
                                ec.message());
    }
    SpeakerCache speakers;
    int done = 0;
    int track = 0;
    for (const Job& job : snap.jobs) {
        ++track;
        try {
            say("rendering " + job.file + " ...");
            say(render_one(snap, job, track, art, speakers));
            ++done;
        } catch (const std::exception& e) {
            say("  FAILED " + job.file + ": " + e.what());
        } catch (...) {
            say("  FAILED " + job.file + ": unknown error");
        }
    }
    say("done: " + std::to_string(done) + "/" + std::to_string(snap.jobs.size()) +
        " rendered into " + snap.outdir);
    return done;
}

}  // namespace gui
