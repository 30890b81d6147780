// morse_render: keys one text as Morse audio into a WAV file.
#include <iostream>

#include "base/files.h"
#include "base/format.h"
#include "base/options.h"
#include "base/tool.h"
#include "morse_render/audio.h"
#include "morse_render/limits.h"

// Options are checked before any work starts; then the timing is built and reported, the text
// rendered in memory and the file written last, so a text that cannot be keyed never reaches
// write_wav().
int main(int argc, char** argv) {
    namespace limits = morse::limits;
    // The defaults in these help texts are only words. The values used are the fallbacks given to
    // args.number(), args.integer() and args.text() below, so the two must be changed together.
    base::ArgParser parser("morse_render", "Render Morse code to a WAV file.");
    parser.positional("text", "text to send; prosigns as <BT>, <AR>, <SK>")
        .option({"-o", "--output"}, base::Text, "the WAV file to write (default morse.wav)")
        .option({"-c", "--char-wpm"}, base::Number, "character speed (default 20)")
        .range(limits::SPEED)
        .option({"-e", "--eff-wpm"}, base::Number,
                "effective/Farnsworth speed (default: same as char)")
        .range(limits::SPEED_OR_OFF)
        .option({"-f", "--freq"}, base::Number, "tone frequency in Hz (default 600)")
        .range(limits::TONE)
        .option({"-r", "--sample-rate"}, base::Integer, "samples per second (default 22050)")
        .range(limits::SAMPLE_RATE)
        .option({"--rise-ms"}, base::Number, "envelope rise/fall in ms (default 5)")
        .range(limits::RISE)
        .option({"--amplitude"}, base::Number, "peak level of the tone, 0 to 1 (default 0.7)")
        .range(limits::GAIN)
        .option({"--lead-in"}, base::Number, "silence before the first sign in s (default 0.5)")
        .range(limits::PAUSE)
        .option({"--tail"}, base::Number, "silence after the last sign in s (default 0.5)")
        .range(limits::PAUSE)
        .flag({"-q", "--quiet"}, "suppress the timing diagnostics");
    const base::Args args = parser.parse_or_exit(argc, argv);
    // The check below needs both the tone and the rate, so no single option's range can make it:
    // 5000 Hz lies within TONE, but at 8000 samples per second the tone must stay below 4000 Hz.
    const double freq = args.number("freq", 600);
    const int rate = static_cast<int>(args.integer("sample_rate", morse::SAMPLE_RATE));
    // A tone at half the sample rate or above folds back as another tone.
    if (freq >= rate / 2.0)
        parser.exit_with_usage_error("argument -f/--freq: " + base::fmt_shortest(freq) +
                                     " is not below half the sample rate (" +
                                     base::fmt_g(rate / 2.0) + " Hz)");

    return base::run_tool([&] {
        const std::string output = args.text("output", "morse.wav");
        const bool quiet = args.flag("quiet");

        // eff_wpm gets no fallback: Timing takes an absent value, or 0, as no Farnsworth spacing.
        const morse::Timing timing(args.number("char_wpm", 20), args.number("eff_wpm"));
        // Flushed so that the report is out before rendering starts and ahead of an error on
        // std::cerr.
        if (!quiet) std::cout << "Timing:\n" << timing.describe() << "\n" << std::flush;

        morse::Samples samples;
        // Only text that cannot be keyed is handled here; other exceptions leave the lambda for
        // base::run_tool().
        try {
            samples = morse::render(*args.text("text"), timing, freq, rate,
                                    args.number("rise_ms", 5), args.number("amplitude", 0.7),
                                    args.number("lead_in", 0.5), args.number("tail", 0.5));
        } catch (const morse::UnknownCharacter& e) {
            std::cerr << "error: " << e.what() << "\n";
            return 1;
        }
        morse::write_wav(base::path_from_utf8(output), samples, rate);
        // The length is samples over rate, divided as doubles to keep the fraction: 55125 samples
        // at 22050 per second print as 2.50 s.
        if (!quiet)
            std::cout << "\nWrote " << output << "  ("
                      << base::fmt_fixed(static_cast<double>(samples.size()) / rate, 2) << " s, "
                      << rate << " Hz, " << base::fmt_g(freq) << " Hz tone)\n";
        return 0;
    });
}
