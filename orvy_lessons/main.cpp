// orvy_lessons: browse the lesson tree, print a lesson's cards, or key it
// into a Morse-only WAV file.
#include <iostream>

#include "base/files.h"
#include "base/format.h"
#include "base/options.h"
#include "base/tool.h"
#include "morse_render/limits.h"
#include "orvy_lessons/lesson_index.h"
#include "orvy_lessons/listing.h"
#include "orvy_lessons/render_words.h"

namespace {

base::Args parse(int argc, char** argv) {
    namespace limits = morse::limits;
    // The help texts quote these defaults, so they stay in step with what settings_from() starts
    // from.
    const lessons::Settings defaults;
    base::ArgParser p(
        "orvy_lessons",
        "Browse the ORVY lesson tree, generate practice text, and render it to a WAV.");
    // A range() applies to the option declared just before it, so the two must be moved together.
    p.option({"--wordlists"}, base::Text, "path to src/wordfilesconfigs/wordlists.json", "", true)
        .option({"--wordfiles"}, base::Text,
                "path to src/wordfiles (default: sibling of wordlists)")
        .option({"-t", "--type"}, base::Text)
        .option({"-C", "--class"}, base::Text)
        .option({"-g", "--group"}, base::Text, "CONTENT / letterGroup")
        .option({"-l", "--lesson"}, base::Text, "LESSON / display")
        .option({"--wpm"}, base::Number)
        .range(limits::SPEED)
        .option({"--fwpm"}, base::Number)
        .range(limits::SPEED)
        .option({"--freq"}, base::Number,
                "tone in Hz (ORVY default " + base::fmt_g(defaults.dit_frequency) + ")")
        .range(limits::TONE)
        .option(
            {"--pre-space"}, base::Number,
            "silence before the first word (ORVY default " + base::fmt_g(defaults.pre_space) + ")")
        .range(limits::PAUSE)
        .option({"--sticky"}, base::Text, "enable sticky sets, e.g. \"BK\"")
        .flag({"--no-randomize"})
        .option({"--mins"}, base::Number, "override minutes")
        .range(limits::PRACTICE_MINUTES)
        .option({"--min-size"}, base::Integer)
        .range(limits::GROUP_SIZE)
        .option({"--max-size"}, base::Integer)
        .range(limits::GROUP_SIZE)
        .flag({"--shuffle"})
        .flag({"--cards"}, "one card per line with its spoken text")
        .option({"--wav"}, base::Text, "render the lesson to this WAV file", "FILE")
        .option({"--seed"}, base::Integer);
    return p.parse_or_exit(argc, argv);
}

// Options are read back with underscores for inner dashes: "--pre-space" is "pre_space" here. A
// name changed in parse() must be changed here too.
lessons::Settings settings_from(const base::Args& args) {
    lessons::Settings s;  // the club's defaults, each option given replacing its own
    s.wpm = args.number("wpm", s.wpm);
    s.fwpm = args.number("fwpm", s.fwpm);
    // One option sets both tones. Without it, the dah tone also takes the default of the dit tone.
    s.dit_frequency = s.dah_frequency = args.number("freq", s.dit_frequency);
    s.pre_space = args.number("pre_space", s.pre_space);
    s.randomize = !args.flag("no_randomize");
    // An empty text counts as not given and leaves the sticky sets as the defaults have them.
    if (const auto sticky = args.text("sticky"); sticky && !sticky->empty()) {
        s.if_sticky_sets = true;
        s.sticky_sets = *sticky;
    }
    // The switch and the minutes are set together, so the lesson's own time is overridden only
    // when the option is given.
    if (const auto mins = args.number("mins")) {
        s.if_override_time = true;
        s.override_mins = *mins;
    }
    lessons::apply_size_options(s, args.integer("min_size"), args.integer("max_size"));
    return s;
}

void print_values(const std::string& heading, const std::vector<lessons::Value>& values) {
    std::cout << heading << "\n";
    for (const auto& v : values)
        std::cout << "  " << lessons::value_text(v) << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    const base::Args args = parse(argc, argv);
    // The work runs inside run_tool(), so errors thrown by the lesson code reach it before they
    // could leave main(). Each return in the lambda hands it the result of the run.
    return base::run_tool([&] {
        const auto seed = args.integer("seed");
        // This one generator serves both the practice text and the shuffle. Without a seed,
        // make_rng() is given no value.
        base::Rng rng = base::make_rng(seed ? std::optional<uint64_t>(*seed) : std::nullopt);
        // An empty "wordfiles" path makes the index use the folder in the club's layout.
        const lessons::LessonIndex index(base::path_from_utf8(*args.text("wordlists")),
                                         base::path_from_utf8(args.text("wordfiles", "")));

        const std::string type = args.text("type", "STUDENT");
        const auto cls = args.text("class"), group = args.text("group");
        const auto lesson = args.text("lesson");
        // Each missing level lists its choices and ends the run, so the levels must be given in
        // order: a lesson without a class still lists the classes.
        if (!cls) {
            print_values("CLASSES for " + type + ":", index.classes(type));
            return 0;
        }
        if (!group) {
            print_values("CONTENT for " + type + "/" + *cls + ":", index.contents(type, *cls));
            return 0;
        }
        if (!lesson) {
            std::cout << "LESSONS for " << type << "/" << *cls << "/" << *group << ":\n";
            for (const auto& entry : index.lessons(type, *cls, *group))
                std::cout << lessons::lesson_line(entry) << "\n";
            return 0;
        }

        // The entry is a reference into the index, which outlives its use here. An unknown lesson
        // throws before any settings are read.
        const base::Json& entry = index.find(type, *cls, *group, *lesson);
        const lessons::Settings settings = settings_from(args);
        // The cards are made once and shared by the header, the WAV and the printed list. A second
        // call would draw further from rng and could give other cards.
        const auto cards = index.cards(entry, settings, args.flag("shuffle"), rng);
        // The time shown is an estimate from the keyed text and the settings, made without
        // rendering. The flush puts the header out before the rendering starts.
        std::cout << lessons::file_header(entry) << "\n"
                  << lessons::count_header(
                         cards, lessons::text_seconds(lessons::keyed_text(cards), settings),
                         settings.wpm, settings.fwpm)
                  << "\n"
                  << std::flush;

        if (const std::string wav = args.text("wav", ""); !wav.empty()) {
            // Must come before the rendering and the write, so that an output path naming the
            // index or the lesson file is refused while that file is still intact.
            base::refuse_inputs_as_outputs(
                {base::path_from_utf8(wav)},
                {base::path_from_utf8(*args.text("wordlists")), index.file(entry)});
            const auto [samples, dropped] = lessons::render_words(cards, settings);
            morse::write_wav(base::path_from_utf8(wav), samples, morse::SAMPLE_RATE);
            // This length comes from the rendered samples, so it can differ from the estimate in
            // the header. The cast keeps the division from dropping the fraction.
            std::cout << "# wrote " << wav << "  ("
                      << base::fmt_fixed(static_cast<double>(samples.size()) / morse::SAMPLE_RATE,
                                         1)
                      << " s, " << base::fmt_g(settings.dit_frequency) << " Hz tone, "
                      << base::fmt_g(settings.pre_space) << " s lead-in)\n";
            // Pieces that could not be keyed do not stop the rendering; they are reported after
            // the file is written.
            if (!dropped.empty()) std::cout << lessons::skipped_line(dropped) << "\n";
            return 0;
        }

        std::cout << "\n";
        // Reached only without a WAV, so "--cards" has no effect together with "--wav". Card
        // numbers start at 1, as in the message for a card that is too long.
        if (args.flag("cards")) {
            for (size_t i = 0; i < cards.size(); ++i)
                std::cout << lessons::card_line(i + 1, cards[i]) << "\n";
        } else {
            std::cout << lessons::notation_line(cards) << "\n";
        }
        return 0;
    });
}
