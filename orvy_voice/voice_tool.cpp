/*
 * Turns an `orvy_voice` command line into one rendered lesson, a timeline picture, a dry run or a
 * list of presets. The parser checks single values against the shared limits, and
 * voice_tool_usage_problem() covers the options taken as plain text. run() then resolves the data
 * folders, builds one LessonJob from the options, has LessonRenderer plan it, and leaves by the
 * first path that fits: listing, dry run, timeline alone, or full render. The job is built once
 * and handed to the plan, the render and the timeline, so they work from the same seed and
 * settings. Checks that can refuse a run come before the output files are opened.
 */
#include "orvy_voice/voice_tool.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/files.h"
#include "base/format.h"
#include "base/json_file.h"
#include "base/random.h"
#include "base/range.h"
#include "base/text.h"
#include "base/tool.h"
#include "morse_render/conditions.h"
#include "morse_render/limits.h"
#include "orvy_lessons/data_paths.h"
#include "orvy_lessons/listing.h"
#include "orvy_voice/lesson_data.h"
#include "orvy_voice/lesson_job.h"
#include "orvy_voice/mp3.h"
#include "orvy_voice/render_lesson.h"
#include "orvy_voice/sinks.h"
#include "orvy_voice/timeline_svg.h"

namespace voice {

namespace fs = std::filesystem;

// A .range() or .choices() applies to the option just before it in the chain, so an option must be
// moved together with the line that follows it. Help texts take their bounds from the same
// `limits` constants that the checks use, which keeps the two in step. Values are read back by the
// long name without its dashes and with underscores inside: `--qsb-depth` becomes "qsb_depth" in
// conditions_from().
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
                "how single characters are spoken: " + std::string(TOOL_DEFAULTS.letters) +
                    " (app default), spelled "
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
        .option({"--voice-gain"}, base::Number,
                "voice level, 0-1 (default " + base::fmt_g(TOOL_DEFAULTS.voice_gain) + ")")
        .range(limits::GAIN)
        .option({"--cw-gain"}, base::Number,
                "Morse tone level, 0-1 (default " + base::fmt_g(TOOL_DEFAULTS.cw_gain) + ")")
        .range(limits::GAIN)
        .option({"--loudness"}, base::Text,
                "bring the lesson to this loudness, " + base::describe(limits::LOUDNESS) +
                    " as played on both channels (podcasts: -16), with the voice as loud as the "
                    "Morse and true peaks under -1 dBTP; off (the default) keeps the gains",
                "LUFS")
        .option({"--voice-balance"}, base::Number,
                "with --loudness: the voice's level over the Morse's, in dB (default 0)")
        .range(limits::VOICE_BALANCE)
        .option({"--keep-alive"}, base::Number,
                "a faint noise bed at this level (dBFS, about -60) in pauses over a second and a "
                "lead-in, so Bluetooth speakers do not sleep and cut the next sound "
                "(default: off)")
        .range(limits::KEEP_ALIVE)
        .option({"--conditions"}, base::Text,
                "band conditions the Morse is heard through: Clean (the default), Good, Fair, "
                "Poor or Contest, or a JSON file of them; the options below change its values",
                "NAME|FILE")
        .option({"--snr"}, base::Number,
                "band noise: the Morse's signal-to-noise ratio in 500 Hz around the tone, " +
                    base::describe(limits::SNR) + " (+20 easy, -3 hard)",
                "dB")
        .range(limits::SNR)
        .option({"--crackles"}, base::Number,
                "atmospheric crackles per second, " + base::describe(limits::CRACKLES), "RATE")
        .range(limits::CRACKLES)
        .option(
            {"--qsb-depth"}, base::Number,
            "fading: how deep the Morse fades, " + base::describe(limits::QSB_DEPTH) + " (0: none)",
            "dB")
        .range(limits::QSB_DEPTH)
        .option({"--qsb-period"}, base::Number,
                "fading: the mean length of one fade and recovery, " +
                    base::describe(limits::QSB_PERIOD),
                "s")
        .range(limits::QSB_PERIOD)
        .option({"--qrm"}, base::Text,
                "other stations keying nearby, up to " + base::fmt_g(limits::QRM_STATIONS.hi) +
                    ", separated by commas, each OFFSET[:LEVEL[:WPM]]: its pitch from the tone (" +
                    base::describe(limits::QRM_OFFSET) + "), its level against the Morse (" +
                    base::describe(limits::QRM_LEVEL) + ", default " +
                    base::fmt_g(morse::QrmStation{}.level) + "), its speed (default " +
                    base::fmt_g(morse::QrmStation{}.wpm) +
                    " wpm); e.g. 350:-10:18,-220 (--qrm=-220 when the list starts with a "
                    "minus); none for no stations",
                "LIST")
        .option({"--pitch-range"}, base::Text,
                "each card's tone drawn from the seed in LOW-HIGH Hz (each " +
                    base::describe(limits::PITCH) + "), e.g. 400-900; one value for one tone",
                "LOW-HIGH")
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
        .option({"--timeline"}, base::Text,
                "write the lesson's layout as an SVG picture; spoken lengths are estimated "
                "unless the lesson is rendered too",
                "FILE")
        .flag({"--dry-run"}, "print cards, spoken text and timings; no model needed");
    return p;
}

namespace {

// A --conditions value that names a file rather than a preset.
bool names_file(const std::string& text) {
    // Any slash makes the value a path, whatever its extension, and without a slash only a .json
    // ending does, in either case. So `./rough.txt` and `Rough.JSON` are files, while `Poor` and
    // `rough.txt` are looked up as presets.
    return text.find('/') != std::string::npos ||
           base::lower(fs::path(text).extension().string()) == ".json";
}

// The band conditions of the command line: --conditions (a preset, or a
// file read here), then each option given over its value. ValueError or
// LookupError "argument --x: ..." for an option's value; the file's failures
// as base::read_json() and morse::conditions_from_json(), naming the file.
morse::Conditions conditions_from(const base::Args& args, bool read_files) {
    // Values are laid down in layers: the defaults, then the preset or file, then the single
    // options. With `--conditions Poor --snr 10` the fading and crackles stay those of Poor and
    // only the noise changes. The order matters, since assigning a preset replaces the whole of
    // `c`.
    morse::Conditions c;
    if (const auto name = args.text("conditions")) {
        if (!names_file(*name)) {
            try {
                c = morse::condition_preset(*name);
            } catch (const base::LookupError& e) {
                // Thrown again as the same type, so that voice_tool_usage_problem() still catches
                // it, now with the option's name in front.
                throw base::LookupError(std::string("argument --conditions: ") + e.what());
            }
        } else if (read_files) {
            // Reached only when files may be read. Otherwise a named file leaves `c` at its
            // defaults and the options below are still parsed over them, which is enough to find a
            // malformed one.
            const fs::path file = base::path_from_utf8(*name);
            c = morse::conditions_from_json(base::read_json(file), base::display(file));
        }
    }
    // Set only when given, because assigning an absent value would wipe out the ratio of the
    // preset or file. The three lines below get the same effect by passing the present value as
    // the fallback.
    if (const auto snr = args.number("snr")) c.snr = snr;
    c.crackles = args.number("crackles", c.crackles);
    c.qsb_depth = args.number("qsb_depth", c.qsb_depth);
    c.qsb_period = args.number("qsb_period", c.qsb_period);
    if (const auto qrm = args.text("qrm")) {
        // The list replaces the stations of the preset or file; it is not added to them.
        c.qrm = morse::parse_qrm_list(*qrm, "argument --qrm");
        // Sees the whole of `c`, with the noise and fading options already laid over it but not
        // yet the pitch range.
        morse::check_conditions(c, "argument --qrm");
    }
    if (const auto pitch = args.text("pitch_range"))
        c.pitch = morse::parse_pitch_range(*pitch, "argument --pitch-range");
    return c;
}

}  // namespace

// Meant to run before run_voice_tool(): job_from() parses --loudness again and relies on the check
// made here. It touches no file, so an unreadable or malformed conditions file shows up only once
// the job is built.
std::optional<std::string> voice_tool_usage_problem(const base::Args& args) {
    try {
        // Called for its exceptions alone; the conditions it returns are dropped and built again
        // in job_from().
        conditions_from(args, false);
    } catch (const base::ValueError& e) {
        return e.what();
    } catch (const base::LookupError& e) {
        return e.what();
    }
    const auto text = args.text("loudness");
    // Only the exact lower-case word counts as off; any other text has to parse as a number in
    // range.
    if (!text || *text == "off") return std::nullopt;
    const auto value = base::parse_number(*text);
    if (value && base::range_problem(*value, morse::limits::LOUDNESS).empty()) return std::nullopt;
    // Cut as code points rather than bytes, so a long value in any script is never split inside a
    // character. A value of 41 characters is shown as its first 40 and three dots, and one of 40
    // is shown whole.
    std::u32string shown = base::to_u32(*text);
    if (shown.size() > 40) shown = shown.substr(0, 40) + U"...";
    return "argument --loudness: " + base::quote(shown) + " is neither off nor a loudness of " +
           base::describe(morse::limits::LOUDNESS);
}

namespace {

// An option that was not given becomes an empty path, which is how job_from() and run() recognise
// an output nobody asked for.
fs::path path_arg(const base::Args& args, const std::string& name) {
    return base::path_from_utf8(args.text(name, ""));
}

// The command line as a job: the lesson, its preset, the values laid over
// the preset's, the sound and the files.
LessonJob job_from(const base::Args& args) {
    // Starts from the tool's defaults. Where a default must survive, the present value is passed
    // as the fallback or the field is set only when the option was given; fields such as `wpm` and
    // `mins` are assigned either way, so there an absent option stays absent.
    LessonJob job(TOOL_DEFAULTS);
    job.type = base::Json(args.text("type", "STUDENT"));
    job.cls = base::Json(*args.text("class"));
    // Group and lesson are dereferenced unchecked: run() must have turned away a command line
    // without them before it calls this.
    job.group = base::Json(*args.text("group"));
    job.lesson = base::Json(*args.text("lesson"));
    job.preset = args.text("preset", "");
    job.freq = args.number("freq", job.freq);
    job.wpm = args.number("wpm");
    job.fwpm = args.number("fwpm");
    job.pre_space = args.number("pre_space");
    job.mins = args.number("mins");
    job.min_size = args.integer("min_size");
    job.max_size = args.integer("max_size");
    job.no_spelling = args.flag("no_spelling");
    job.speak_first = args.flag("speak_first");
    job.delay_before = args.number("delay_before");
    job.delay_after = args.number("delay_after");
    // The narrowing rests on the parser's REPEATS range. The count is of extra plays, so 2 means
    // three in all.
    if (const auto v = args.integer("repeats")) job.repeats = static_cast<int>(*v);
    job.repeat_spacing = args.number("repeat_spacing");
    job.shuffle = args.flag("shuffle");

    job.cw_gain = args.number("cw_gain", job.cw_gain);
    job.voice_gain = args.number("voice_gain", job.voice_gain);
    job.letters = args.text("letters", job.letters);
    job.voice = path_arg(args, "voice");
    job.voice_rate = args.number("voice_rate", job.voice_rate);
    job.min_word_secs = args.number("min_word_secs", job.min_word_secs);
    // Checked by voice_tool_usage_problem().
    if (const auto loudness = args.text("loudness"); loudness && *loudness != "off")
        job.loudness = base::parse_number(*loudness);
    job.voice_balance = args.number("voice_balance", job.voice_balance);
    if (const auto keep_alive = args.number("keep_alive")) job.keep_alive = keep_alive;
    // The only place where a conditions file is really read, so its failures are thrown from here,
    // before any output is opened.
    job.conditions = conditions_from(args, true);

    job.wav = path_arg(args, "wav");
    job.mp3 = path_arg(args, "mp3");
    if (!job.mp3.empty()) {
        // Looked at only when an MP3 is wanted. The check takes the wide integer, before it is
        // narrowed to int, so that an outsized value cannot wrap into one that passes.
        const long long bitrate = args.integer("bitrate", job.bitrate);
        check_bitrate("--bitrate", bitrate);
        job.bitrate = static_cast<int>(bitrate);
    }
    job.title = args.text("title");
    job.artist = args.text("artist");
    job.album = args.text("album");
    job.track = args.integer("track", 0);
    job.cover = path_arg(args, "artwork");
    const auto seed = args.integer("seed");
    // A negative seed wraps modulo 2^64, so -1 becomes 18446744073709551615 and still gives a
    // fixed sequence. Without --seed one number is drawn here and kept in the job.
    job.seed = seed ? static_cast<uint64_t>(*seed) : base::make_rng()();
    return job;
}

// A preset library that could not be opened is an error with status 1, while a class that simply
// has no presets is a valid answer with status 0.
int list_presets(const std::shared_ptr<const PresetLibrary>& library, const fs::path& presets_dir,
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

int run(const base::Args& args, std::ostream& out, std::ostream& err) {
    const lessons::DataLayout layout =
        lessons::data_layout(path_arg(args, "wordlists"), path_arg(args, "wordfiles"),
                             path_arg(args, "wordify"), path_arg(args, "presets"));
    const std::string cls = *args.text("class");
    if (args.flag("list_presets"))
        return list_presets(LessonData::open_presets(layout), layout.presets, cls, out, err);
    // Checked here and not by the parser, because --list-presets works without either option.
    if (!args.has("group") || !args.has("lesson")) {
        err << "error: need -g GROUP and -l LESSON (or --list-presets)\n";
        return 1;
    }

    // Built once and constant from here on. Calling job_from() again could draw another seed, and
    // the timeline would then no longer match the sound.
    const LessonJob job = job_from(args);
    const auto data = std::make_shared<const LessonData>(layout, true);
    LessonRenderer renderer(data);
    const LessonPlan plan = renderer.plan(job);
    // Printed before the paths part, so a dry run and a real one begin with the same two header
    // lines.
    out << "# " << plan.file_name << "  " << plan.cards.size() << " cards  "
        << speeds_text(plan.settings) << " wpm"
        << (plan.preset_file.empty() ? "" : "  preset=" + plan.preset_file) << "\n";
    out << "# " << plan.playback.describe() << " letters=" << job.letters << "\n" << std::flush;

    // Returns before the voice is loaded or a file is opened, so nothing is written even when
    // --wav, --mp3 or --timeline is given too.
    if (args.flag("dry_run")) {
        for (size_t i = 0; i < plan.cards.size(); ++i) {
            // A card with nothing to key shows a dash, which keeps the columns in line.
            const std::string keyed = plan.cards[i].keyed();
            out << lessons::pad_left(std::to_string(i + 1), 4) << "  "
                << lessons::pad_right(keyed.empty() ? "-" : keyed, 28) << " -> "
                << speak_text(plan.cards[i], data->wordifier.get(), plan.playback.voice_spelling,
                              job.letters)
                << "\n";
        }
        return 0;
    }
    const std::optional<std::string> timeline = args.text("timeline");
    // Before anything is written, the timeline included.
    base::refuse_inputs_as_outputs({job.wav, job.mp3, path_arg(args, "timeline")},
                                   renderer.inputs(job, plan));
    const std::string title = plan.file_name + " - " +
                              (job.preset.empty() ? "custom" : job.preset) + " - " +
                              speeds_text(plan.settings) + " wpm";
    // The timeline is computed when this is called, not here, so the moment of the call decides
    // whether spoken lengths are estimated or known from the render.
    const auto write_timeline = [&] {
        const LessonTimeline t = renderer.timeline(job);
        base::write_file_atomic(path_arg(args, "timeline"), timeline_svg(t, title));
        out << "# wrote " << *timeline << "  (" << base::fmt_fixed(t.seconds(), 1) << " s, "
            << t.pieces.size() << " pieces)\n"
            << std::flush;
    };
    if (job.wav.empty() && job.mp3.empty()) {
        if (!timeline) {
            err << "error: need --wav FILE, --mp3 FILE, --timeline FILE, or --dry-run\n";
            return 1;
        }
        // The picture alone: nothing said, the answers' lengths estimated.
        write_timeline();
        return 0;
    }

    if (const auto model = args.text("voice")) {
        try {
            // The result is not used: the call brings a bad model or a missing engine to light
            // now, with a message of the tool's own, before JobFiles is made for the outputs.
            renderer.speaker(job);
        } catch (const base::MissingComponent& e) {
            err << "error: the Piper speech engine is not available (" << e.what()
                << "); install it to render spoken answers\n";
            return 1;
        } catch (const std::exception& e) {
            err << "error loading voice " << *model << ": " << base::failure_message(e) << "\n";
            return 1;
        }
    } else {
        out << "# no --voice given, rendering Morse only\n" << std::flush;
    }

    // Made only after the input check and the voice have passed, so a refused run does not get as
    // far as its output files.
    JobFiles files(job);
    const RenderResult result = renderer.render_lesson(job, files);
    const LessonStats& stats = result.stats;
    const std::string summary =
        base::fmt_fixed(result.seconds, 1) + " s, " + std::to_string(stats.cards) + " cards, " +
        std::to_string(stats.morse) + " keyed, " + std::to_string(stats.spoken) + " spoken";
    if (const auto wav = args.text("wav"))
        out << "# wrote " << *wav << "  (" << summary << ")\n" << std::flush;
    // A cover that cannot be embedded is only a note on `err`; the MP3 still counts as written and
    // the status stays 0.
    if (const auto mp3 = args.text("mp3")) {
        if (result.cover == Cover::missing || result.cover == Cover::unreadable)
            err << "# note: could not embed artwork: " << result.cover_problem << "\n";
        // The size is read from the finished file, in millions of bytes: 15 minutes at 64 kbps is
        // 8,000 bytes a second, about 7.2 MB.
        out << "# wrote " << *mp3 << "  (" << summary << ", "
            << base::fmt_fixed(static_cast<double>(fs::file_size(job.mp3)) / 1e6, 1) << " MB, "
            << job.bitrate << " kbps)\n"
            << "# title:  " << result.title << "\n"
            << "# artist: " << result.artist << "\n";
    }
    // After the render the speaker knows every answer's length.
    if (timeline) write_timeline();
    // Items that could not be sent are reported last and do not change the exit status.
    if (!stats.dropped.empty())
        out << "# skipped " << stats.dropped.size()
            << " unsendable: " << lessons::dropped_items(stats.dropped) << "\n";
    return 0;
}

}  // namespace

// MissingData can come from any step of run(), so header lines may already be on `out` when the
// error appears on `err`.
int run_voice_tool(const base::Args& args, std::ostream& out, std::ostream& err) {
    try {
        return run(args, out, err);
    } catch (const MissingData& e) {
        err << "error: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace voice
