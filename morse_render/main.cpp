// morse_render: keys one text as Morse audio into a WAV file.
#include <iostream>

#include "base/files.h"
#include "base/format.h"
#include "base/options.h"
#include "base/tool.h"
#include "morse_render/audio.h"

int main(int argc, char** argv) {
    base::ArgParser parser("morse_render", "Render Morse code to a WAV file.");
    parser.positional("text", "text to send; prosigns as <BT>, <AR>, <SK>")
        .option({"-o", "--output"}, base::Text)
        .option({"-c", "--char-wpm"}, base::Number, "character speed (default 20)")
        .option({"-e", "--eff-wpm"}, base::Number,
                "effective/Farnsworth speed (default: same as char)")
        .option({"-f", "--freq"}, base::Number, "tone frequency in Hz (default 600)")
        .option({"-r", "--sample-rate"}, base::Integer)
        .option({"--rise-ms"}, base::Number, "envelope rise/fall in ms (default 5)")
        .option({"--amplitude"}, base::Number)
        .option({"--lead-in"}, base::Number)
        .option({"--tail"}, base::Number)
        .flag({"-q", "--quiet"}, "suppress the timing diagnostics");
    const base::Args args = parser.parse_or_exit(argc, argv);

    return base::run_tool([&] {
        const std::string output = args.text("output", "morse.wav");
        const double freq = args.number("freq", 600);
        const long long rate = args.integer("sample_rate", morse::SAMPLE_RATE);
        const bool quiet = args.flag("quiet");
        if (rate > INT32_MAX || rate < INT32_MIN)
            throw base::ValueError("sample_rate out of range");

        const morse::Timing timing(args.number("char_wpm", 20), args.number("eff_wpm"));
        if (!quiet) std::cout << "Timing:\n" << timing.describe() << "\n" << std::flush;

        morse::Samples samples;
        try {
            samples = morse::render(*args.text("text"), timing, freq, static_cast<int>(rate),
                                    args.number("rise_ms", 5), args.number("amplitude", 0.7),
                                    args.number("lead_in", 0.5), args.number("tail", 0.5));
        } catch (const morse::UnknownCharacter& e) {
            std::cerr << "error: " << e.what() << "\n";
            return 1;
        }
        morse::write_wav(base::path_from_utf8(output), samples, static_cast<int>(rate));
        if (!quiet)
            std::cout << "\nWrote " << output << "  ("
                      << base::fmt_fixed(static_cast<double>(samples.size()) / rate, 2) << " s, "
                      << rate << " Hz, " << base::fmt_g(freq) << " Hz tone)\n";
        return 0;
    });
}
