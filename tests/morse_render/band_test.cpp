#include "morse_render/band.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/random.h"
#include "tests/morse_render/spectrum.h"

namespace {

using morse::BandBlock;
using morse::BandConditions;
using morse::Conditions;

constexpr int kRate = morse::SAMPLE_RATE;
constexpr size_t kFftSize = size_t{1} << 18;  // about 12 s
constexpr uint64_t kSeed = 30;

// `seconds` of "PARIS " keyed at 20 wpm with the tone.
std::vector<double> keyed(double seconds, const morse::Tone& tone) {
    std::string text;
    // PARIS and its space take 3 s: 0.5 s a character, and a word to spare.
    while (text.size() * 0.5 < seconds + 3)
        text += "PARIS ";
    const morse::Samples s = morse::render(text, morse::Timing(20), tone.freq, kRate, tone.rise_ms,
                                           tone.amplitude, 0, 0);
    return {s.begin(), s.end()};
}

std::vector<double> through(BandConditions& band, std::vector<double> x,
                            BandBlock what = BandBlock::radio) {
    band.process(x, what);
    return x;
}

double db(double power_ratio) {
    return 10 * std::log10(power_ratio);
}

// The largest mean power of x over `window` samples: a sine's while the key
// is down, from a keying whose dashes are longer than the window.
double key_down_power(const std::vector<double>& x, size_t window) {
    std::vector<double> sums(x.size() + 1, 0.0);
    for (size_t i = 0; i < x.size(); ++i)
        sums[i + 1] = sums[i] + x[i] * x[i];
    double best = 0;
    for (size_t i = 0; i + window <= x.size(); ++i)
        best = std::max(best, (sums[i + window] - sums[i]) / static_cast<double>(window));
    return best;
}

// The S/N of the mix as a listener's meter would read it: the keyed signal's
// power while the key is down (the mix less the band alone, which is the
// signal at the mix's gain exactly) over the band's power in 500 Hz around the
// tone.
struct SnrCase {
    double snr;
    double tone;
};

class SnrTest : public testing::TestWithParam<SnrCase> {};

TEST_P(SnrTest, MeasuredWithinOneDecibelOfTheSetting) {
    const SnrCase c = GetParam();
    Conditions conditions;
    conditions.snr = c.snr;
    const morse::Tone tone{c.tone, 5, 0.9};
    const std::vector<double> clean = keyed(kFftSize / double(kRate) + 1, tone);
    BandConditions with_signal(conditions, tone, kSeed), band_alone(conditions, tone, kSeed);
    std::vector<double> mix = through(with_signal, clean);
    const std::vector<double> noise = through(band_alone, std::vector<double>(clean.size(), 0.0));
    for (size_t i = 0; i < mix.size(); ++i)
        mix[i] -= noise[i];

    const double signal = key_down_power(mix, kRate / 10);
    EXPECT_NEAR(signal, std::pow(with_signal.gain() * tone.amplitude, 2) / 2, 1e-3 * signal);
    const double in_band =
        spectrum::band_power(std::span(noise).first(kFftSize), c.tone - 250, c.tone + 250, kRate);
    EXPECT_NEAR(db(signal / in_band), c.snr, 1.0);
    // Nothing reaches full scale but a rare peak of the noise.
    const auto over =
        std::count_if(noise.begin(), noise.end(), [](double s) { return std::abs(s) > 1; });
    EXPECT_LT(over, 3);
}

INSTANTIATE_TEST_SUITE_P(Settings, SnrTest,
                         testing::Values(SnrCase{-5, 600}, SnrCase{0, 500}, SnrCase{3, 700},
                                         SnrCase{10, 600}, SnrCase{20, 450}, SnrCase{30, 900}),
                         [](const auto& info) {
                             const SnrCase c = info.param;
                             return std::string(c.snr < 0 ? "minus" : "") +
                                    std::to_string(int(std::abs(c.snr))) + "dB_at_" +
                                    std::to_string(int(c.tone)) + "Hz";
                         });

// Fading measured from the envelope of a steady carrier: its depth as the
// range of the level in dB, its period as the mean time between its falls.
struct FadingCase {
    double depth;
    double period;
};

class FadingTest : public testing::TestWithParam<FadingCase> {};

TEST_P(FadingTest, DepthAndPeriodFromTheEnvelope) {
    const FadingCase c = GetParam();
    Conditions conditions;
    conditions.qsb_depth = c.depth;
    conditions.qsb_period = c.period;
    const double seconds = 30 * c.period;
    const morse::Tone tone{600, 5, 0.7};
    BandConditions band(conditions, tone, kSeed);
    EXPECT_EQ(band.gain(), 1.0);
    auto carrier = morse::render_tone(seconds, tone.freq, kRate, 5, tone.amplitude).first;
    std::vector<double> out(carrier.begin(), carrier.end());
    band.process(out, BandBlock::radio);

    // 20 ms windows, 12 whole cycles of the tone each.
    constexpr size_t kWindow = kRate / 50;
    std::vector<double> level;  // dB against the carrier
    for (size_t at = kWindow; at + 2 * kWindow < out.size(); at += kWindow) {
        double power = 0;
        for (size_t i = at; i < at + kWindow; ++i)
            power += out[i] * out[i];
        level.push_back(db(power / kWindow / (tone.amplitude * tone.amplitude / 2)));
    }
    const auto [lo, hi] = std::minmax_element(level.begin(), level.end());
    EXPECT_NEAR(*hi - *lo, c.depth, 1.0);
    EXPECT_NEAR(*hi, 0.0, 0.5);

    std::vector<size_t> falls;  // windows where the level passes half the depth downward
    for (size_t i = 1; i < level.size(); ++i)
        if (level[i - 1] >= -c.depth / 2 && level[i] < -c.depth / 2) falls.push_back(i);
    ASSERT_GE(falls.size(), 10u);
    const double period =
        double(falls.back() - falls.front()) * kWindow / kRate / double(falls.size() - 1);
    EXPECT_NEAR(period, c.period, 0.2 * c.period);

    // Smooth: no step between windows beyond the steepest a half-cosine of the
    // shortest fall (a quarter of the period) can make.
    const double steepest = std::numbers::pi * c.depth / (2 * 0.25 * c.period) / 50;
    for (size_t i = 1; i < level.size(); ++i)
        ASSERT_LE(std::abs(level[i] - level[i - 1]), 1.2 * steepest + 0.01) << i;
}

INSTANTIATE_TEST_SUITE_P(Settings, FadingTest,
                         testing::Values(FadingCase{3, 2}, FadingCase{10, 5}, FadingCase{20, 3},
                                         FadingCase{40, 1}),
                         [](const auto& info) {
                             return std::to_string(int(info.param.depth)) + "dB_every_" +
                                    std::to_string(int(info.param.period)) + "s";
                         });

// Each interfering station is heard at the tone plus its offset: the largest
// peak of the spectrum near there.
TEST(QrmTest, EachStationAtItsOffset) {
    const morse::Tone tone{600, 5, 0.8};
    const std::vector<double> alone[] = {{50}, {-50}, {600}, {-450}, {237}};
    for (const auto& offsets : alone) {
        Conditions conditions;
        conditions.qrm.push_back({offsets[0], 0, 25});
        BandConditions band(conditions, tone, kSeed);
        const auto heard = through(band, std::vector<double>(2 * kFftSize, 0.0));
        EXPECT_NEAR(spectrum::peak_hz(std::span(heard).last(kFftSize), 50, 3000, kRate),
                    600 + offsets[0], 5)
            << offsets[0];
    }
    // Three stations in noise, with the wanted signal keying too.
    const Conditions contest = morse::condition_preset("Contest");
    ASSERT_EQ(contest.qrm.size(), 3u);
    BandConditions band(contest, tone, kSeed);
    const auto heard = through(band, keyed(2 * kFftSize / double(kRate), tone));
    for (const auto& station : contest.qrm) {
        const double pitch = 600 + station.offset;
        EXPECT_NEAR(
            spectrum::peak_hz(std::span(heard).last(kFftSize), pitch - 60, pitch + 60, kRate),
            pitch, 5)
            << station.offset;
    }
}

// What a lesson gives: Morse and pauses through the band, speech over it.
struct Stretch {
    size_t length;
    BandBlock what;
};

std::vector<double> lesson_input(const std::vector<Stretch>& stretches) {
    const morse::Tone tone{600, 5, 0.7};
    std::vector<double> x;
    for (const Stretch& s : stretches) {
        if (s.what == BandBlock::speech) {
            for (size_t i = 0; i < s.length; ++i)
                x.push_back(0.3 * std::sin(2 * std::numbers::pi * 230 * double(i) / kRate));
        } else {
            const auto morse = keyed(double(s.length) / kRate, tone);
            x.insert(x.end(), morse.begin(), morse.begin() + std::ptrdiff_t(s.length));
        }
    }
    return x;
}

// Runs the lesson through the band in blocks of the sizes given in turn.
std::vector<double> in_blocks(const Conditions& conditions, uint64_t seed,
                              const std::vector<Stretch>& stretches,
                              const std::vector<size_t>& blocks) {
    BandConditions band(conditions, {600, 5, 0.7}, seed);
    std::vector<double> x = lesson_input(stretches);
    size_t at = 0, next = 0;
    for (const Stretch& s : stretches) {
        for (size_t end = at + s.length; at < end;) {
            const size_t n = std::min(blocks[next++ % blocks.size()], end - at);
            band.process(std::span(x).subspan(at, n), s.what);
            at += n;
        }
    }
    EXPECT_EQ(band.position(), x.size());
    return x;
}

Conditions everything() {
    Conditions c = morse::condition_preset("Poor");
    c.crackles = 20;
    c.qrm.push_back({-100, 3, 40});
    return c;
}

const std::vector<Stretch> kLesson = {{30'000, BandBlock::radio},
                                      {20'000, BandBlock::speech},
                                      {60'250, BandBlock::radio},
                                      {3'000, BandBlock::speech},
                                      {9'000, BandBlock::radio}};

TEST(BandBlocksTest, SameSeedSameSamplesWhateverTheBlocks) {
    const Conditions c = everything();
    size_t whole = 0;
    for (const Stretch& s : kLesson)
        whole += s.length;
    const std::vector<double> reference = in_blocks(c, kSeed, kLesson, {whole});
    base::Rng rng = base::make_rng(7);
    std::vector<size_t> random_sizes;
    for (int i = 0; i < 100; ++i)
        random_sizes.push_back(size_t(base::between(rng, 1, 3000)));
    const std::vector<std::vector<size_t>> splits = {{1},    {7},     {512},       {513},
                                                     {4096}, {22050}, random_sizes};
    for (const auto& blocks : splits) {
        const std::vector<double> got = in_blocks(c, kSeed, kLesson, blocks);
        ASSERT_EQ(got.size(), reference.size());
        EXPECT_EQ(std::memcmp(got.data(), reference.data(), got.size() * sizeof(double)), 0)
            << "blocks of " << blocks[0];
    }
}

// A measure that hears stretches of a lesson skips the rest: the fading, the
// stations and the duck go on exactly as if the samples had been made (the
// band without noise is then the same samples), and the noise keeps its level.
TEST(BandBlocksTest, SkippingGoesOnAsMaking) {
    Conditions c = everything();
    c.snr.reset();
    c.crackles = 0;
    const std::vector<double> made = in_blocks(c, kSeed, kLesson, {4096});
    for (const size_t skipped : {size_t{1}, size_t{700}, size_t{45'000}, size_t{52'000}}) {
        // The lesson skipped up to `skipped`, its pieces' kinds kept, then made.
        BandConditions band(c, {600, 5, 0.7}, kSeed);
        std::vector<double> x = lesson_input(kLesson);
        size_t at = 0;
        for (const Stretch& s : kLesson) {
            const size_t skip = std::min(s.length, skipped - std::min(skipped, at));
            band.skip(skip, s.what);
            band.process(std::span(x).subspan(at + skip, s.length - skip), s.what);
            at += s.length;
        }
        for (size_t i = skipped; i < x.size(); ++i)
            ASSERT_NEAR(x[i], made[i], 1e-9) << "skipped " << skipped << ", sample " << i;
    }

    Conditions noise;
    noise.snr = 0;
    const std::vector<double> zero(kRate * 4, 0.0);
    BandConditions a(noise, {600, 5, 0.7}, kSeed), b(noise, {600, 5, 0.7}, kSeed);
    b.skip(kRate * 100, BandBlock::radio);
    const auto x = through(a, zero), y = through(b, zero);
    const double xx = std::inner_product(x.begin(), x.end(), x.begin(), 0.0);
    const double yy = std::inner_product(y.begin(), y.end(), y.begin(), 0.0);
    EXPECT_NEAR(db(yy / xx), 0, 0.2);
    EXPECT_NE(x, y);
}

TEST(BandBlocksTest, AnotherSeedAnotherBand) {
    const Conditions c = everything();
    const std::vector<double> zero(kRate * 4, 0.0);
    BandConditions a(c, {600, 5, 0.7}, 1), b(c, {600, 5, 0.7}, 2);
    const auto x = through(a, zero), y = through(b, zero);
    const double xy = std::inner_product(x.begin(), x.end(), y.begin(), 0.0);
    const double xx = std::inner_product(x.begin(), x.end(), x.begin(), 0.0);
    const double yy = std::inner_product(y.begin(), y.end(), y.begin(), 0.0);
    EXPECT_LT(std::abs(xy) / std::sqrt(xx * yy), 0.1);
}

// Under speech the band fades out over DUCK_SECONDS from the speech's first
// sample and back in from the first sample after it, smoothly; the speech
// itself passes untouched.
TEST(BandDuckTest, FadesUnderSpeechAndBack) {
    const Conditions c = everything();
    const std::vector<Stretch> lesson = {
        {10'000, BandBlock::radio}, {20'000, BandBlock::speech}, {10'000, BandBlock::radio}};
    std::vector<double> input = lesson_input(lesson);
    std::fill(input.begin(), input.begin() + 10'000, 0.0);  // no Morse: the band alone
    std::fill(input.begin() + 30'000, input.end(), 0.0);
    const std::vector<double> speech(input.begin() + 10'000, input.begin() + 30'000);

    BandConditions open(c, {600, 5, 0.7}, kSeed), ducked(c, {600, 5, 0.7}, kSeed);
    const std::vector<double> band = through(open, std::vector<double>(input.size(), 0.0));
    std::vector<double> x = input;
    ducked.process(std::span(x).first(10'000), BandBlock::radio);
    ducked.process(std::span(x).subspan(10'000, 20'000), BandBlock::speech);
    ducked.process(std::span(x).subspan(30'000), BandBlock::radio);

    const size_t fade = size_t(morse::sample_count(morse::DUCK_SECONDS, kRate));
    // The part of the band left, sample by sample: falls from 1 to 0 and rises back.
    double last = 1;
    for (size_t i = 0; i < x.size(); ++i) {
        const double under = i >= 10'000 && i < 30'000 ? speech[i - 10'000] : 0.0;
        const double left = x[i] - under;
        if (i < 10'000) {
            ASSERT_EQ(x[i], band[i]) << i;
        } else if (i >= 10'000 + fade && i < 30'000) {
            ASSERT_EQ(x[i], speech[i - 10'000]) << i;
        } else if (i >= 30'000 + fade) {
            ASSERT_NEAR(x[i], band[i], 1e-15) << i;
        } else if (std::abs(band[i]) > 1e-3) {
            const double share = left / band[i];
            ASSERT_GE(share, -1e-9) << i;
            ASSERT_LE(share, 1 + 1e-9) << i;
            if (i < 30'000) {
                ASSERT_LE(share, last + 1e-9) << i;
            } else {
                ASSERT_GE(share, last - 1e-9) << i;
            }
            last = share;
        }
    }
}

// Clean conditions leave the signal exactly as it was.
TEST(BandCleanTest, CleanIsTheSignalItself) {
    const morse::Tone tone{600, 5, 0.7};
    const auto signal = keyed(3, tone);
    BandConditions band(Conditions{}, tone, kSeed);
    EXPECT_EQ(band.gain(), 1.0);
    EXPECT_EQ(through(band, signal), signal);
    const auto speech = lesson_input({{1000, BandBlock::speech}});
    EXPECT_EQ(through(band, speech, BandBlock::speech), speech);
}

// What the receiver cannot do is refused before any sound is made.
TEST(BandConditionsTest, RefusesWhatTheReceiverCannotHear) {
    struct Case {
        double tone;
        Conditions conditions;
        std::string message;
    };
    Conditions noise;
    noise.snr = 10;
    Conditions low_station;
    low_station.qrm.push_back({-550, 0, 20});
    Conditions bad;
    bad.qsb_period = 0;
    const Case cases[] = {
        {5000, noise, "the tone, with band noise: 5000 is out of range (300 to 2700 Hz)"},
        {600, low_station,
         "QRM station 1 at -550 Hz from the 600 Hz tone: 50 is out of range (100 to 10600 Hz)"},
        {600, bad, "band conditions, QSB period: 0 is out of range (1 to 300 s)"},
    };
    for (const Case& c : cases) {
        try {
            BandConditions band(c.conditions, {c.tone, 5, 0.7}, kSeed);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const base::ValueError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // At 5000 Hz without noise, only the stations' pitches matter.
    Conditions fading;
    fading.qsb_depth = 6;
    EXPECT_NO_THROW(BandConditions(fading, {5000, 5, 0.7}, kSeed));
}

}  // namespace
