/*
 * Pins how band conditions are checked, parsed, described and stored as JSON, mostly by comparing
 * whole messages. The same Conditions value runs through it all: text or JSON is read into one,
 * the range check refuses bad values with the caller's label in front, and writers turn it back
 * into text that the readers must accept. The presets serve as ready samples for the round trips.
 * Card pitches are tested as a pure function of range, seed and card number.
 */
#include "morse_render/conditions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/errors.h"

namespace {

using morse::Conditions;
using morse::PitchRange;

// Every value out of its range is refused with the range named.
TEST(CheckConditionsTest, RefusesValuesOutOfRange) {
    // Each change is applied to fresh default conditions, so one setting is wrong at a time and
    // the message can only be about that one.
    struct Case {
        std::function<void(Conditions&)> change;
        std::string message;
    };
    // NaN needs a case of its own because it compares false with both ends of a range, so a plain
    // "below or above" test would let it pass.
    const Case cases[] = {
        {[](Conditions& c) { c.snr = 41; }, "job, S/N: 41 is out of range (-10 to 40 dB)"},
        {[](Conditions& c) { c.snr = -10.5; }, "job, S/N: -10.5 is out of range (-10 to 40 dB)"},
        {[](Conditions& c) { c.snr = NAN; }, "job, S/N: nan is not a finite number"},
        {[](Conditions& c) { c.crackles = -1; },
         "job, crackles: -1 is out of range (0 to 50 per s)"},
        {[](Conditions& c) { c.qsb_depth = 41; },
         "job, QSB depth: 41 is out of range (0 to 40 dB)"},
        {[](Conditions& c) { c.qsb_period = 0.5; },
         "job, QSB period: 0.5 is out of range (1 to 300 s)"},
        {[](Conditions& c) { c.qrm.assign(4, {}); },
         "job, QRM stations: 4 is out of range (0 to 3 stations)"},
        {[](Conditions& c) {
             // Stations are counted from 1 in messages. The first, at 300 Hz, is valid; the
             // second, at 20 Hz, lies in the gap between -50 and 50 and is the one named.
             c.qrm = {{300, 0, 20}, {20, 0, 20}};
         },
         "job, QRM station 2, offset: 20 is out of range (-600 to -50 or 50 to 600 Hz)"},
        {[](Conditions& c) {
             c.qrm = {{-700, 0, 20}};
         },
         "job, QRM station 1, offset: -700 is out of range (-600 to -50 or 50 to 600 Hz)"},
        {[](Conditions& c) {
             // One hertz inside the gap around the tone: -50 is still accepted, -49 is not.
             c.qrm = {{-49, 0, 20}};
         },
         "job, QRM station 1, offset: -49 is out of range (-600 to -50 or 50 to 600 Hz)"},
        {[](Conditions& c) {
             c.qrm = {{100, 21, 20}};
         },
         "job, QRM station 1, level: 21 is out of range (-40 to 20 dB)"},
        {[](Conditions& c) {
             c.qrm = {{100, 0, 0}};
         },
         "job, QRM station 1, speed: 0 is out of range (1 to 100 wpm)"},
        {[](Conditions& c) {
             // Both ends are within 200 to 2000 Hz, so only their order is wrong. The next two
             // cases have the right order and one end outside, and the message then names that
             // end.
             c.pitch = PitchRange{900, 400};
         },
         "job, pitch range: 900-400 Hz is reversed (LOW-HIGH, each 200 to 2000 Hz)"},
        {[](Conditions& c) {
             c.pitch = PitchRange{150, 400};
         },
         "job, pitch range, LOW: 150 is out of range (200 to 2000 Hz)"},
        {[](Conditions& c) {
             c.pitch = PitchRange{400, 2500};
         },
         "job, pitch range, HIGH: 2500 is out of range (200 to 2000 Hz)"},
    };
    for (const Case& c : cases) {
        Conditions conditions;
        c.change(conditions);
        try {
            morse::check_conditions(conditions, "job");
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const base::ValueError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// The limits are inclusive. The three stations are also the largest number allowed, and between
// them they cover both ends of level and speed and both edges of the gap in the offsets. Equal
// pitch ends count as one tone, not as a reversed range.
TEST(CheckConditionsTest, AcceptsTheEndsOfEachRange) {
    Conditions c;
    c.snr = -10;
    c.crackles = 50;
    c.qsb_depth = 40;
    c.qsb_period = 1;
    c.qrm = {{-600, -40, 1}, {50, 20, 100}, {-50, 0, 20}};
    c.pitch = PitchRange{2000, 2000};
    EXPECT_NO_THROW(morse::check_conditions(c, "job"));
}

// A single number fills both ends of the range, and spaces around the numbers are ignored.
TEST(ParsePitchRangeTest, ReadsLowHighOrOneTone) {
    EXPECT_EQ(morse::parse_pitch_range("400-900", "--pitch-range"), (PitchRange{400, 900}));
    EXPECT_EQ(morse::parse_pitch_range(" 450.5 - 700 ", "--pitch-range"), (PitchRange{450.5, 700}));
    EXPECT_EQ(morse::parse_pitch_range("600", "--pitch-range"), (PitchRange{600, 600}));
    struct Case {
        std::string text;
        std::string message;
    };
    // Text that does not have the form is told apart from numbers that are out of range. Signs and
    // exponents are not part of the form, so "4e2-900" is refused although 4e2 is 400. Long input
    // is cut to 40 characters and "..." in the message, as the 200 nines show.
    const Case cases[] = {
        {"900-400", "--pitch-range: 900-400 Hz is reversed (LOW-HIGH, each 200 to 2000 Hz)"},
        {"100-400", "--pitch-range, LOW: 100 is out of range (200 to 2000 Hz)"},
        {"400-90000", "--pitch-range, HIGH: 90000 is out of range (200 to 2000 Hz)"},
        {"abc", "--pitch-range: 'abc' is not a pitch range (LOW-HIGH in Hz, e.g. 400-900)"},
        {"400-", "--pitch-range: '400-' is not a pitch range (LOW-HIGH in Hz, e.g. 400-900)"},
        {"-400-900",
         "--pitch-range: '-400-900' is not a pitch range (LOW-HIGH in Hz, e.g. 400-900)"},
        {"4e2-900", "--pitch-range: '4e2-900' is not a pitch range (LOW-HIGH in Hz, e.g. 400-900)"},
        {std::string(200, '9'), "--pitch-range: '" + std::string(40, '9') +
                                    "...' is not a pitch range (LOW-HIGH in Hz, e.g. 400-900)"},
    };
    for (const Case& c : cases) {
        try {
            morse::parse_pitch_range(c.text, "--pitch-range");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const base::ValueError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// Each card's tone is a whole number of hertz in the range, drawn from the
// seed for that card alone.
// The stations' list reads back what qrm_text() writes for every preset, and
// a slip names the item.
TEST(QrmListTest, ReadsWhatItWritesAndNamesASlip) {
    // The presets include one without stations, so the word for an empty list makes the round trip
    // too.
    for (const morse::ConditionPreset& preset : morse::condition_presets())
        EXPECT_EQ(morse::parse_qrm_list(morse::qrm_text(preset.conditions.qrm), "Stations"),
                  preset.conditions.qrm)
            << preset.name;
    EXPECT_EQ(morse::qrm_text({}), "none");
    EXPECT_TRUE(morse::parse_qrm_list(" None ", "Stations").empty());
    EXPECT_TRUE(morse::parse_qrm_list("", "Stations").empty());
    // Parts left out take the station's defaults. They are read from a default QrmStation here, so
    // the test follows if those defaults change.
    const std::vector<morse::QrmStation> partly{
        {-220, morse::QrmStation{}.level, morse::QrmStation{}.wpm},
        {350, -10, morse::QrmStation{}.wpm}};
    EXPECT_EQ(morse::parse_qrm_list("-220, +350:-10", "Stations"), partly);
    // In turn: a part too many, an empty item after the comma, no number, and an empty level.
    // Wholly empty text is a valid empty list, but an empty item within a list is not.
    for (const char* slip : {"350:-10:18:5", "350,", "abc", "350::18"}) {
        try {
            morse::parse_qrm_list(slip, "Stations");
            ADD_FAILURE() << slip << " was read";
        } catch (const base::ValueError& e) {
            EXPECT_NE(std::string(e.what()).find("Stations: '"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("is not a station (OFFSET[:LEVEL[:WPM]]"),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST(CardPitchTest, EachCardInTheRangeFromTheSeed) {
    const PitchRange range{400, 900};
    std::vector<double> pitches;
    // The range holds 501 whole pitches. 300 even draws from them give about 226 different values,
    // so asking for more than 200, and for some near both ends, shows a spread over the whole
    // range. The seed is fixed, so the outcome repeats.
    for (size_t card = 0; card < 300; ++card) {
        const double hz = morse::card_pitch(range, 5, card);
        ASSERT_GE(hz, 400);
        ASSERT_LE(hz, 900);
        ASSERT_EQ(hz, std::round(hz));
        pitches.push_back(hz);
    }
    EXPECT_LT(*std::min_element(pitches.begin(), pitches.end()), 420);
    EXPECT_GT(*std::max_element(pitches.begin(), pitches.end()), 880);
    EXPECT_GT(std::set<double>(pitches.begin(), pitches.end()).size(), 200u);
    // Asked for alone, a card gets the pitch it had in the sequence, so no state is carried from
    // one call to the next.
    EXPECT_EQ(morse::card_pitch(range, 5, 123), pitches[123]);
    // With another seed, chance alone would make about 300/501, or less than one, of the cards
    // agree; the limit of 10 leaves ample room.
    int same = 0;
    for (size_t card = 0; card < pitches.size(); ++card)
        same += morse::card_pitch(range, 6, card) == pitches[card];
    EXPECT_LT(same, 10);

    EXPECT_EQ(morse::card_pitch({600, 600}, 5, 3), 600);
    // Ends that are not whole numbers stay the ends.
    for (size_t card = 0; card < 50; ++card) {
        // No whole number lies between these ends: rounding would give 600 or 601, both outside,
        // so the result has to be kept within the range.
        const double hz = morse::card_pitch({600.2, 600.7}, 5, card);
        EXPECT_GE(hz, 600.2);
        EXPECT_LE(hz, 600.7);
    }
}

TEST(ConditionPresetsTest, FiveNamedFromTheEasiest) {
    std::vector<std::string> names;
    for (const auto& preset : morse::condition_presets()) {
        names.emplace_back(preset.name);
        EXPECT_NO_THROW(morse::check_conditions(preset.conditions, preset.name));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Clean", "Good", "Fair", "Poor", "Contest"}));
    EXPECT_TRUE(morse::condition_preset("Clean").clean());
    EXPECT_EQ(morse::condition_preset("Clean"), Conditions{});
    // Names are found whatever their case, as "good" and "POOR" show.
    const Conditions& good = morse::condition_preset("good");
    const Conditions& fair = morse::condition_preset("Fair");
    const Conditions& poor = morse::condition_preset("POOR");
    // Reading through the optionals relies on these three presets each setting an S/N.
    EXPECT_GT(*good.snr, *fair.snr);
    EXPECT_GT(*fair.snr, *poor.snr);
    EXPECT_EQ(morse::condition_preset("Contest").qrm.size(), 3u);
    try {
        morse::condition_preset("Awful");
        ADD_FAILURE();
    } catch (const base::LookupError& e) {
        EXPECT_STREQ(e.what(),
                     "no band conditions named 'Awful' (Clean, Good, Fair, Poor, Contest)");
    }
}

// Settings that are off are left out, and the rest come in a fixed order. Offsets carry their
// sign, and a range with equal ends is shown as one pitch.
TEST(DescribeConditionsTest, NamesWhatIsOn) {
    EXPECT_EQ(morse::describe(Conditions{}), "clean");
    EXPECT_EQ(morse::describe(morse::condition_preset("Fair")),
              "S/N 10 dB, crackles 1/s, QSB 6 dB every 8 s, QRM +350 Hz -10 dB 18 wpm");
    Conditions c;
    c.snr = -3;
    c.qrm = {{-250, 0, 32}};
    c.pitch = PitchRange{400, 900};
    EXPECT_EQ(morse::describe(c), "S/N -3 dB, QRM -250 Hz 0 dB 32 wpm, pitch 400-900 Hz");
    c = {};
    c.pitch = PitchRange{600, 600};
    EXPECT_EQ(morse::describe(c), "pitch 600 Hz");
    // A pitch range changes the tone, not the band, so conditions with nothing else set still
    // count as clean.
    EXPECT_TRUE(c.clean());
}

TEST(ConditionsJsonTest, RoundTripsEveryPreset) {
    for (const auto& preset : morse::condition_presets())
        EXPECT_EQ(morse::conditions_from_json(morse::to_json(preset.conditions), "preset"),
                  preset.conditions)
            << preset.name;
    Conditions c;
    c.pitch = PitchRange{400, 900.5};
    c.qsb_depth = 6;
    c.qsb_period = 4;
    // Only what differs from the defaults is written, in a fixed key order. The pitch range is
    // stored as text in the same LOW-HIGH form that parse_pitch_range reads.
    EXPECT_EQ(morse::to_json(c).dump(),
              R"({"qsb_depth":6.0,"qsb_period":4.0,"pitch_range":"400-900.5"})");
    EXPECT_EQ(morse::conditions_from_json(morse::to_json(c), "job"), c);
    EXPECT_EQ(morse::to_json(Conditions{}).dump(), "{}");
}

TEST(ConditionsJsonTest, RefusesUnknownKeysAndWrongTypes) {
    // Errors of structure or type name the JSON key, such as "snr". The depth of 50 is reported as
    // "QSB depth", the wording of check_conditions, so ranges are checked on reading too. A JSON
    // true is not taken as the number 1.
    const std::pair<const char*, std::string> cases[] = {
        {R"({"snr": 10, "noise": 3})",
         "Rx.json: unknown band condition key 'noise' (snr, crackles, qsb_depth, qsb_period, qrm, "
         "pitch_range)"},
        {R"({"qrm": [{"offset": 300, "speed": 20}]})",
         "Rx.json, qrm station 1: unknown station key 'speed' (offset, level, wpm)"},
        {R"({"snr": "ten"})", R"(Rx.json, snr: "ten" is not a number)"},
        {R"({"crackles": true})", "Rx.json, crackles: true is not a number"},
        {R"({"qrm": {"offset": 300}})", R"(Rx.json, qrm: {"offset":300} is not a list)"},
        {R"({"qrm": [3]})", "Rx.json, qrm station 1: station must be an object"},
        {R"({"pitch_range": 600})",
         "Rx.json, pitch_range: 600 is not a pitch range (LOW-HIGH in Hz, e.g. 400-900)"},
        {R"({"pitch_range": "900-400"})",
         "Rx.json, pitch_range: 900-400 Hz is reversed (LOW-HIGH, each 200 to 2000 Hz)"},
        {R"({"qsb_depth": 50})", "Rx.json, QSB depth: 50 is out of range (0 to 40 dB)"},
        {R"([1, 2])", "Rx.json: band condition must be an object"},
    };
    for (const auto& [text, message] : cases) {
        try {
            // The parser gets a different label, so a message that begins with "Rx.json" must come
            // from the conversion and not from the parsing.
            morse::conditions_from_json(base::parse_json(text, "test"), "Rx.json");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const base::ValueError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

}  // namespace
