/*
 * Exercises `base::ArgParser` from declaration to result: options are declared by chained calls,
 * `parse` turns an argument list into typed values or throws, and `help` renders the declarations
 * as text. Usage errors are compared word for word, since the user reads them. Parsing of forms
 * and errors shares one small parser, while number ranges and help text each declare their own.
 */
#include "base/options.h"

#include <gtest/gtest.h>

namespace {

base::ArgParser make_parser() {
    base::ArgParser p("tool", "Does things.");
    // The final true makes --wordlists required, so an empty command line fails. --wordfiles
    // shares the prefix --word with it to give the ambiguity case something to collide with.
    // `choices` applies to the option declared just before it, --letters.
    p.option({"--wordlists"}, base::Text, "path", "", true)
        .option({"--wordfiles"}, base::Text)
        .option({"-c", "--char-wpm"}, base::Number, "speed")
        .option({"--seed"}, base::Integer)
        .optional_value({"--voice"}, "default-voice")
        .flag({"-q", "--quiet"})
        .option({"--letters"}, base::Text)
        .choices({"plain", "spelled"});
    return p;
}

TEST(ArgParserTest, ParsesValuesAbbreviationsAndForms) {
    // --wordl is enough because --wordfiles already differs at that letter. The other arguments
    // cover a value attached to a short option, one after an equals sign, and --voice without a
    // value, which takes its declared default.
    auto a = make_parser().parse({"--wordl", "w.json", "-c20", "--seed=7", "-q", "--voice"});
    EXPECT_EQ(a.text("wordlists", ""), "w.json");
    // Values are looked up by the long name without its dashes and with inner dashes as
    // underscores, even when the short form was given.
    EXPECT_EQ(a.number("char_wpm", 0), 20);
    EXPECT_EQ(a.integer("seed", 0), 7);
    EXPECT_TRUE(a.flag("quiet"));
    EXPECT_EQ(a.text("voice", ""), "default-voice");
    EXPECT_FALSE(a.has("wordfiles"));

    // An equals sign with nothing after it is an explicit empty value: neither "default-voice" nor
    // the fallback "?" replaces it. The -5 after -c is taken as its value, not as an unknown
    // option.
    auto b = make_parser().parse({"--wordlists", "x", "--voice=", "-c", "-5"});
    EXPECT_EQ(b.text("voice", "?"), "");
    EXPECT_EQ(b.number("char_wpm", 0), -5);
}

TEST(ArgParserTest, ReportsUsageErrors) {
    struct Case {
        std::vector<std::string> argv;
        std::string message;
    } cases[] = {
        {{}, "the following arguments are required: --wordlists"},
        {{"--wordlists", "x", "--word", "y"},
         "ambiguous option: --word could match --wordlists, --wordfiles"},
        {{"--wordlists", "x", "--bogus"}, "unrecognized arguments: --bogus"},
        {{"--wordlists", "x", "stray"}, "unrecognized arguments: stray"},
        {{"--wordlists", "x", "-c", "fast"}, "argument -c/--char-wpm: invalid float value: 'fast'"},
        {{"--wordlists", "x", "--seed", "1.5"}, "argument --seed: invalid int value: '1.5'"},
        {{"--wordlists"}, "argument --wordlists: expected one argument"},
        {{"--wordlists", "x", "--letters", "loud"},
         "argument --letters: invalid choice: 'loud' (choose from 'plain', 'spelled')"},
    };
    for (const auto& c : cases) {
        try {
            make_parser().parse(c.argv);
            // Without this line, a command line that parsed by mistake would pass the test
            // unnoticed.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const base::UsageError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
    // --he abbreviates --help. Help wins although the required --wordlists is absent, so a user
    // can ask for it without a complete command line.
    EXPECT_THROW(make_parser().parse({"--he"}), base::HelpRequested);
}

// Numbers are finite, and within the range an option declares.
TEST(ArgParserTest, RefusesNumbersOutsideTheirRange) {
    base::ArgParser p("tool");
    // Each `range` belongs to the option declared just before it. The fourth value of --eff-wpm
    // also admits exactly 0, so -0.5 is still refused; the fifth value of --offset mirrors the
    // range below zero, so -600 to -50 passes but 0 does not. --gain has no range, yet must still
    // be finite.
    p.option({"-c", "--char-wpm"}, base::Number)
        .range({1, 100, "wpm"})
        .option({"-e", "--eff-wpm"}, base::Number)
        .range({1, 100, "wpm", true})
        .option({"--gain"}, base::Number)
        .option({"-r", "--rate"}, base::Integer)
        .range({8000, 192000, "Hz"})
        .option({"--offset"}, base::Number)
        .range({50, 600, "Hz", false, true})
        .option({"--seed"}, base::Integer);
    // Both ends of a range are inside it, and an option may be repeated. 1e999 overflows a double
    // and is reported as inf, while 2147483648, one above the largest 32-bit int, must be named as
    // it was typed and not wrap to a negative number.
    struct Case {
        std::vector<std::string> argv;
        std::string message;  // "" when it parses
    } cases[] = {
        {{"-c", "1", "-c", "100", "-e", "0", "-e", "1", "-r", "8000"}, ""},
        {{"--gain", "-1e300", "--seed", "-9223372036854775807"}, ""},
        {{"--offset", "-600", "--offset", "-50", "--offset", "50", "--offset", "600"}, ""},
        {{"--offset", "0"}, "argument --offset: 0 is out of range (-600 to -50 or 50 to 600 Hz)"},
        {{"--offset", "-49.5"},
         "argument --offset: -49.5 is out of range (-600 to -50 or 50 to 600 Hz)"},
        {{"--offset", "601"},
         "argument --offset: 601 is out of range (-600 to -50 or 50 to 600 Hz)"},
        {{"-c", "1e-20"}, "argument -c/--char-wpm: 1e-20 is out of range (1 to 100 wpm)"},
        {{"-c0.999"}, "argument -c/--char-wpm: 0.999 is out of range (1 to 100 wpm)"},
        {{"--char-wpm=100.5"}, "argument -c/--char-wpm: 100.5 is out of range (1 to 100 wpm)"},
        {{"-c", "nan"}, "argument -c/--char-wpm: nan is not a finite number"},
        {{"-e", "-0.5"}, "argument -e/--eff-wpm: -0.5 is out of range (1 to 100 wpm, or 0)"},
        {{"--gain", "inf"}, "argument --gain: inf is not a finite number"},
        {{"--gain", "1e999"}, "argument --gain: inf is not a finite number"},
        {{"--gain", "-NaN"}, "argument --gain: -nan is not a finite number"},
        {{"-r", "7999"}, "argument -r/--rate: 7999 is out of range (8000 to 192000 Hz)"},
        {{"-r", "2147483648"},
         "argument -r/--rate: 2147483648 is out of range (8000 to 192000 Hz)"},
    };
    for (const auto& c : cases) {
        // Stays empty when `parse` returns normally, which is what an expected "" stands for.
        std::string message;
        try {
            p.parse(c.argv);
        } catch (const base::UsageError& e) {
            message = e.what();
        }
        EXPECT_EQ(message, c.message) << c.argv[0] << " " << c.argv[1];
    }
}

TEST(ArgParserTest, HelpListsOptionsWithTheirTexts) {
    base::ArgParser p("morse_render", "Render Morse code to a WAV file.");
    p.positional("text", "text to send").option({"-o", "--output"}, base::Text);
    // The -h entry comes from the parser itself. With no value name given, OUTPUT is made from the
    // long option name, and the usage line puts the positional last although it was declared
    // first.
    EXPECT_EQ(p.help(),
              "usage: morse_render [-h] [-o OUTPUT] text\n\nRender Morse code to a WAV file.\n\n"
              "positional arguments:\n  text                  text to send\n\noptions:\n"
              "  -h, --help            show this help message and exit\n"
              "  -o OUTPUT, --output OUTPUT\n");
}

}  // namespace
