#include "base/options.h"

#include <gtest/gtest.h>

namespace {

base::ArgParser make_parser() {
    base::ArgParser p("tool", "Does things.");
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
    auto a = make_parser().parse({"--wordl", "w.json", "-c20", "--seed=7", "-q", "--voice"});
    EXPECT_EQ(a.text("wordlists", ""), "w.json");
    EXPECT_EQ(a.number("char_wpm", 0), 20);
    EXPECT_EQ(a.integer("seed", 0), 7);
    EXPECT_TRUE(a.flag("quiet"));
    EXPECT_EQ(a.text("voice", ""), "default-voice");
    EXPECT_FALSE(a.has("wordfiles"));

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
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const base::UsageError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
    EXPECT_THROW(make_parser().parse({"--he"}), base::HelpRequested);
}

TEST(ArgParserTest, HelpListsOptionsWithTheirTexts) {
    base::ArgParser p("morse_render", "Render Morse code to a WAV file.");
    p.positional("text", "text to send").option({"-o", "--output"}, base::Text);
    EXPECT_EQ(p.help(),
              "usage: morse_render [-h] [-o OUTPUT] text\n\nRender Morse code to a WAV file.\n\n"
              "positional arguments:\n  text                  text to send\n\noptions:\n"
              "  -h, --help            show this help message and exit\n"
              "  -o OUTPUT, --output OUTPUT\n");
}

}  // namespace
