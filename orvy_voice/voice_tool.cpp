#include "orvy_voice/voice_tool.h"

#include <filesystem>
#include <optional>

#include "base/errors.h"
#include "base/files.h"
#include "base/format.h"
#include "base/random.h"
#include "base/text.h"
#include "morse_render/limits.h"
#include "orvy_lessons/lesson_index.h"
#include "orvy_lessons/listing.h"
#include "orvy_voice/album.h"
#include "orvy_voice/assemble.h"
#include "orvy_voice/mp3.h"

namespace voice {

namespace fs = std::filesystem;

base::ArgParser voice_tool_parser() {
    namespace limits = morse::limits;
    base::ArgParser p("orvy_voice", "Render an ORVY lesson with presets and spoken recap.");
    p.option({"--wordlists"}, base::Text, "", "", true)
        .option({"--wordfiles"}, base::Text)
        .option({"--wordify"}, base::Text)
        .option({"--presets"}, base::Text, "path to src/presets (default: derived)")
        .option({"-t", "--type"}, base::Text)
        .option({"-C", "--class"}, base::Text, "", "", true)
        .option({"-g", "--group"}, base::Text)
        .option({"-l", "--lesson"}, base::Text)
        .option({"--preset"}, base::Text, "preset name, e.g. Familiarity or Recognition")
        .flag({"--list-presets"})
        .option({"--wpm"}, base::Number)
        .range(limits::SPEED)
        .option({"--fwpm"}, base::Number)
        .range(limits::SPEED)
        .option({"--freq"}, base::Number)
        .range(limits::TONE)
        .option({"--pre-space"}, base::Number)
        .range(limits::PAUSE)
        .option({"--mins"}, base::Number)
        .range(limits::PRACTICE_MINUTES)
        .option({"--min-size"}, base::Integer)
        .range(limits::GROUP_SIZE)
        .option({"--max-size"}, base::Integer)
        .range(limits::GROUP_SIZE)
        .flag({"--shuffle"})
        .option({"--seed"}, base::Integer)
        .option({"--voice"}, base::Text, "Piper .onnx voice model")
        .flag({"--no-spelling"})
        .option({"--letters"}, base::Text,
                "how single characters are spoken: plain (app default), spelled "
                "(see/tee/dee), or phonetic (Charlie/Tango/Delta)")
        .choices({"plain", "spelled", "phonetic"})
        .flag({"--speak-first"})
        .option({"--delay-before"}, base::Number,
                "override voiceThinkingTime: gap between Morse and voice")
        .range(limits::PAUSE)
        .option({"--delay-after"}, base::Number,
                "override voiceAfterThinkingTime: gap after the voice")
        .range(limits::PAUSE)
        .option({"--repeats"}, base::Integer, "0 plays once, 2 plays three times")
        .range(limits::REPEATS)
        .option({"--repeat-spacing"}, base::Number, "gap between repeats, in word spaces")
        .range(limits::REPEAT_SPACING)
        .option({"--voice-rate"}, base::Number)
        .range(limits::VOICE_RATE)
        .option({"--min-word-secs"}, base::Number,
                "off by default. Stretches short spoken words toward this length, but the model "
                "slurs when pushed hard, so treat above ~0.3 with suspicion")
        .range(limits::PAUSE)
        .option({"--voice-gain"}, base::Number, "voice level, 0-1 (default 0.5)")
        .range(limits::GAIN)
        .option({"--cw-gain"}, base::Number, "Morse tone level, 0-1 (default 0.9)")
        .range(limits::GAIN)
        .option({"--wav"}, base::Text, "", "FILE")
        .option({"--mp3"}, base::Text, "also (or instead) write an MP3 with ID3 tags", "FILE")
        .option({"--bitrate"}, base::Integer, "MP3 bitrate, mono (default 64)")
        .range(limits::BITRATE)
        .option({"--title"}, base::Text, "ID3 title (default: built from lesson and preset)")
        .option({"--artist"}, base::Text,
                "ID3 artist - the small second line in VLC (default: speed, voice and letter mode)")
        .option({"--album"}, base::Text, "ID3 album (default: class)")
        .option({"--track"}, base::Integer, "ID3 track number")
        .option({"--artwork"}, base::Text, "JPEG or PNG to embed as cover art")
        .flag({"--dry-run"}, "print cards, spoken text and timings; no model needed");
    return p;
}

namespace {

fs::path path_arg(const base::Args& args, const std::string& name) {
    return base::path_from_utf8(args.text(name, ""));
}

// The command line's values laid over the preset's.
void apply_overrides(const base::Args& args, lessons::Settings& settings, Playback& playback) {
    if (auto v = args.number("wpm")) settings.wpm = *v;
    if (auto v = args.number("fwpm")) settings.fwpm = *v;
    if (auto v = args.number("pre_space")) settings.pre_space = *v;
    if (auto v = args.number("mins")) {
        settings.if_override_time = true;
        settings.override_mins = *v;
    }
    lessons::apply_size_options(settings, args.integer("min_size"), args.integer("max_size"));
    if (args.flag("no_spelling")) playback.voice_spelling = false;
    if (args.flag("speak_first")) playback.speak_first = true;
    if (auto v = args.number("delay_before")) playback.thinking_time = *v;
    if (auto v = args.number("delay_after")) playback.after_thinking_time = *v;
    if (auto v = args.integer("repeats")) playback.repeats = static_cast<int>(*v);
    if (auto v = args.number("repeat_spacing")) playback.repeat_spacing = *v;
}

std::string speeds(const lessons::Settings& s) {
    return base::fmt_g(s.wpm) + "/" + base::fmt_g(s.fwpm);
}

int list_presets(const std::optional<PresetLibrary>& library, const fs::path& presets_dir,
                 const std::string& cls, std::ostream& out, std::ostream& err) {
    if (!library) {
        err << "error: no presets at " << base::display(presets_dir) << "\n";
        return 1;
    }
    const auto options = library->options(cls);
    if (options.empty()) {
        out << "no presets for " << cls << "\n";
        return 0;
    }
    out << "PRESETS for " << cls << ":\n";
    for (const auto& [display, file] : options)
        out << "  " << lessons::pad_right(display, 38) << " " << file << "\n";
    return 0;
}

}  // namespace

int run_voice_tool(const base::Args& args, std::ostream& out, std::ostream& err) {
    const fs::path wordlists = path_arg(args, "wordlists");
    const fs::path base_dir = fs::absolute(wordlists).parent_path();
    const fs::path presets_dir = args.has("presets")
                                     ? path_arg(args, "presets")
                                     : (base_dir / ".." / "presets").lexically_normal();
    const fs::path wordify_path =
        args.has("wordify") ? path_arg(args, "wordify")
                            : (base_dir / ".." / "configs" / "wordify.json").lexically_normal();
    std::optional<PresetLibrary> library;
    if (fs::exists(presets_dir / "config.json")) library.emplace(presets_dir);

    const std::string cls = *args.text("class");
    if (args.flag("list_presets")) return list_presets(library, presets_dir, cls, out, err);
    if (!args.has("group") || !args.has("lesson")) {
        err << "error: need -g GROUP and -l LESSON (or --list-presets)\n";
        return 1;
    }
    if (!fs::exists(wordify_path)) {
        err << "error: can't find wordify.json at " << base::display(wordify_path) << "\n";
        return 1;
    }

    const Wordifier wordifier(wordify_path);
    const auto seed = args.integer("seed");
    base::Rng rng = base::make_rng(seed ? std::optional<uint64_t>(*seed) : std::nullopt);
    const lessons::LessonIndex index(wordlists, path_arg(args, "wordfiles"));
    lessons::Settings settings;
    settings.dit_frequency = settings.dah_frequency = args.number("freq", 500);
    Playback playback;

    std::string preset_file;
    if (const auto preset = args.text("preset")) {
        if (!library) {
            err << "error: no presets at " << base::display(presets_dir) << "\n";
            return 1;
        }
        auto [file, values] = library->load(cls, *preset);
        apply_preset(values, settings, playback, "preset file " + file);
        preset_file = file;
    }
    apply_overrides(args, settings, playback);

    const std::string group = *args.text("group"), lesson = *args.text("lesson");
    const base::Json& entry = index.find(args.text("type", "STUDENT"), cls, group, lesson);
    const auto cards = index.cards(entry, settings, args.flag("shuffle"), rng);
    const std::string letters = args.text("letters", "plain");

    const auto file_name = entry.find("fileName");
    out << "# " << (file_name->is_string() ? file_name->get<std::string>() : file_name->dump())
        << "  " << cards.size() << " cards  " << speeds(settings) << " wpm"
        << (preset_file.empty() ? "" : "  preset=" + preset_file) << "\n";
    out << "# " << playback.describe() << " letters=" << letters << "\n" << std::flush;

    if (args.flag("dry_run")) {
        for (size_t i = 0; i < cards.size(); ++i) {
            const std::string keyed = cards[i].keyed();
            out << lessons::pad_left(std::to_string(i + 1), 4) << "  "
                << lessons::pad_right(keyed.empty() ? "-" : keyed, 28) << " -> "
                << speak_text(cards[i], &wordifier, playback.voice_spelling, letters) << "\n";
        }
        return 0;
    }
    if (!args.has("wav") && !args.has("mp3")) {
        err << "error: need --wav FILE, --mp3 FILE, or --dry-run\n";
        return 1;
    }

    std::optional<Speaker> speaker;
    if (const auto model = args.text("voice")) {
        try {
            speaker.emplace(base::path_from_utf8(*model), args.number("voice_rate", 1.0), 1.0,
                            morse::SAMPLE_RATE, args.number("min_word_secs", 0.0));
        } catch (const base::MissingComponent& e) {
            err << "error: the Piper speech engine is not available (" << e.what()
                << "); install it to render spoken answers\n";
            return 1;
        } catch (const std::exception& e) {
            err << "error loading voice " << *model << ": " << e.what() << "\n";
            return 1;
        }
    } else {
        out << "# no --voice given, rendering Morse only\n" << std::flush;
    }

    const auto [samples, stats] =
        assemble(cards, settings, playback, &wordifier, speaker ? &*speaker : nullptr,
                 args.number("voice_gain", 0.5), 5.0, args.number("cw_gain", 0.9), letters);
    const std::string summary =
        base::fmt_fixed(static_cast<double>(samples.size()) / morse::SAMPLE_RATE, 1) + " s, " +
        std::to_string(stats.cards) + " cards, " + std::to_string(stats.morse) + " keyed, " +
        std::to_string(stats.spoken) + " spoken";

    if (const auto wav = args.text("wav")) {
        morse::write_wav(base::path_from_utf8(*wav), samples, morse::SAMPLE_RATE);
        out << "# wrote " << *wav << "  (" << summary << ")\n" << std::flush;
    }
    if (const auto mp3 = args.text("mp3")) {
        const std::string what =
            base::upper(lesson).rfind(base::upper(group), 0) == 0 ? lesson : group + " " + lesson;
        const std::string full = class_name(cls);
        const std::string title =
            args.text("title").value_or(what + " - " + args.text("preset", "custom") + " - " +
                                        speeds(settings) + "wpm " + letters);
        const std::string artist = args.text("artist").value_or(full);
        Tags tags = {{"title", title},
                     {"album", args.text("album").value_or(full)},
                     {"albumartist", full},
                     {"artist", artist},
                     {"genre", std::string("Speech")}};
        if (const auto track = args.integer("track")) tags["tracknumber"] = *track;
        const long long bitrate = args.integer("bitrate", 64);
        std::optional<fs::path> artwork;
        if (args.has("artwork")) artwork = path_arg(args, "artwork");
        const fs::path mp3_path = base::path_from_utf8(*mp3);
        try {
            write_mp3(mp3_path, samples, morse::SAMPLE_RATE, static_cast<int>(bitrate), tags,
                      artwork);
        } catch (const base::MissingComponent& e) {
            err << "error: the MP3 encoder is not available (" << e.what()
                << "); install LAME to write MP3 files\n";
            return 1;
        }
        out << "# wrote " << *mp3 << "  (" << summary << ", "
            << base::fmt_fixed(static_cast<double>(fs::file_size(mp3_path)) / 1e6, 1) << " MB, "
            << bitrate << " kbps)\n"
            << "# title:  " << title << "\n"
            << "# artist: " << artist << "\n";
    }
    if (!stats.dropped.empty())
        out << "# skipped " << stats.dropped.size()
            << " unsendable: " << lessons::dropped_items(stats.dropped) << "\n";
    return 0;
}

}  // namespace voice
