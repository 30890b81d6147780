// The MP3 encoder and file: LAME's bytes whatever the block sizes, the
// bitrates an MP3 file at 22050 Hz can have, the ID3v2.3 tag and its cover.
#include "orvy_voice/mp3.h"

#include <gtest/gtest.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include <cmath>
#include <numbers>
#include <random>
#include <sstream>

#include "base/errors.h"
#include "orvy_voice/assemble.h"
#include "orvy_voice/lesson_data.h"
#include "orvy_voice/sinks.h"
#include "tests/orvy_voice/reference_mp3.h"
#include "tests/support/support.h"

namespace {

using testing_support::TempDir;
using testing_support::write_bytes;
namespace fs = std::filesystem;

morse::Samples sine(double seconds, double level) {
    morse::Samples s(static_cast<size_t>(seconds * 22050));
    for (size_t k = 0; k < s.size(); ++k)
        s[k] = level * std::sin(2 * std::numbers::pi * 600 * k / 22050.0);
    return s;
}

// The MP3 file of `samples` through the file sink, in blocks of a second.
voice::SinkReport write_mp3(const fs::path& path, const morse::Samples& samples, int bitrate = 64,
                            const voice::Tags& tags = {},
                            const std::optional<voice::Picture>& cover = std::nullopt) {
    voice::Mp3File file(path, bitrate, voice::Mp3Quality::best);
    voice::LessonHeader header;
    header.samples = samples.size();
    header.tags = tags;
    header.cover = cover;
    return file.accept(header, [&] {
        for (size_t at = 0; at < samples.size(); at += 22050)
            file.write(
                std::span(samples).subspan(at, std::min<size_t>(22050, samples.size() - at)));
    });
}

// LAME on the whole buffer in one call, as the encoder's settings ask: the
// reference that streaming must match byte for byte.
std::string whole_buffer_mp3(const morse::Samples& samples, int bitrate) {
    std::string mp3 = reference_mp3::whole_buffer(morse::to_pcm16(samples), bitrate);
    EXPECT_FALSE(mp3.empty()) << "LAME refused the settings";
    return mp3;
}

// The fixture's generated lesson with a voice-free layout: tones, gaps and
// long silences, the audio a real lesson gives the encoder.
morse::Samples fixture_lesson() {
    const voice::LessonData data(lessons::data_layout(
        testing_support::fixtures() / "lessons/src/wordfilesconfigs/wordlists.json"));
    lessons::Settings settings;
    settings.if_override_time = true;
    settings.override_mins = 0.5;
    base::Rng rng = base::make_rng(7);
    const auto cards = data.index->cards(
        data.index->find("STUDENT", "BC1", "REA", "REA Familiarity"), settings, false, rng);
    voice::Playback playback;
    playback.thinking_time = 1.5;
    const morse::Tone tone;  // the keying's own edge and level
    return voice::assemble(cards, settings, playback, nullptr, nullptr, 0, tone.rise_ms,
                           tone.amplitude, "plain")
        .first;
}

using reference_mp3::audio_of;

using reference_mp3::decode;

TEST(Mp3EncoderTest, BytesDoNotDependOnHowTheAudioIsCut) {
    const morse::Samples lesson = fixture_lesson();
    ASSERT_GT(lesson.size(), 30u * 22050);
    for (int bitrate : {64, 32, 160}) {
        const std::string reference = whole_buffer_mp3(lesson, bitrate);
        // A second at a time as the pipeline cuts it, LAME's own frame size,
        // and cuts at random places down to single samples.
        std::mt19937 cuts(bitrate);
        for (const std::string how : {"second", "frame", "random"}) {
            std::ostringstream out;
            voice::Mp3Encoder mp3(out, bitrate);
            for (size_t at = 0; at < lesson.size();) {
                size_t n = how == "second" ? 22050 : how == "frame" ? 576 : cuts() % 5000 + 1;
                n = std::min(n, lesson.size() - at);
                mp3.write(std::span(lesson).subspan(at, n));
                at += n;
            }
            mp3.finish();
            EXPECT_TRUE(out.str() == reference) << bitrate << " kbps, cut by " << how;
        }
    }
}

TEST(Mp3EncoderTest, EveryBitrateOffered) {
    EXPECT_EQ(voice::mp3_bitrates(),
              (std::vector<int>{32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}));
    TempDir dir;
    // LAME writes each of them as asked, at the lesson's own rate.
    for (int kbps : voice::mp3_bitrates()) {
        EXPECT_NO_THROW(voice::check_bitrate("kbps", kbps));
        write_mp3(dir / "b.mp3", sine(1.0, 0.5), kbps);
        mp3data_struct info{};
        decode(dir / "b.mp3", &info);
        EXPECT_EQ(info.bitrate, kbps);
        EXPECT_EQ(info.samplerate, 22050) << kbps;
    }
    // 8 to 24 kbps would come out at 16 or 8 kHz, 320 at 160 kbps.
    for (long long refused : {0LL, 7LL, 8LL, 24LL, 65LL, 161LL, 320LL, -64LL})
        EXPECT_EQ(testing_support::error_of([&] { voice::check_bitrate("--bitrate", refused); }),
                  "ValueError: --bitrate: " + std::to_string(refused) +
                      " is not a bitrate of MP3 files at 22050 Hz; use one of 32, 40, 48, 56, 64, "
                      "80, 96, 112, 128, 144, 160");
}

TEST(Mp3FileTest, DecodesToTheBufferAtTheRightLevel) {
    TempDir dir;
    const auto samples = sine(3.0, 0.5);
    const voice::SinkReport report = write_mp3(dir / "a.mp3", samples);
    EXPECT_EQ(report.bytes, fs::file_size(dir / "a.mp3"));
    const auto decoded = decode(dir / "a.mp3");
    // The decoder returns the encoder's delay (1105 samples) and the padding of
    // the last frame (under one 576-sample frame) on top of the buffer.
    ASSERT_GE(decoded.size(), samples.size());
    EXPECT_LE(decoded.size() - samples.size(), 1105u + 576u);
    double sum = 0;
    const size_t from = 11025, to = 55125;
    for (size_t k = from; k < to; ++k)
        sum += double(decoded[k]) * decoded[k];
    const double rms = std::sqrt(sum / (to - from)) / 32767;
    EXPECT_NEAR(rms, 0.5 / std::sqrt(2.0), 0.02);
    // Constant bitrate: 64 kbps for 3 s is about 24 kB.
    EXPECT_NEAR(static_cast<double>(fs::file_size(dir / "a.mp3")), 24000, 1000);
}

TEST(Mp3FileTest, TagsAreId3v23InTableOrder) {
    TempDir dir;
    write_bytes(dir / "cover.PNG", "\x89PNG fake picture bytes");
    const voice::Tags tags = {{"title", std::string("\u00dcbung \u263a")},
                              {"albumartist", std::string("TORVEK")},
                              {"album", std::string("K7 AB")},
                              {"tracknumber", 7LL},
                              {"genre", std::string("")},
                              {"artist", std::string("Ditmark")}};
    const auto report =
        write_mp3(dir / "t.mp3", sine(0.5, 0.3), 64, tags, voice::read_picture(dir / "cover.PNG"));
    EXPECT_TRUE(report.cover_embedded);

    TagLib::MPEG::File file((dir / "t.mp3").c_str());
    ASSERT_TRUE(file.hasID3v2Tag());
    EXPECT_FALSE(file.hasID3v1Tag());
    auto* tag = file.ID3v2Tag();
    EXPECT_EQ(tag->header()->majorVersion(), 3u);
    std::vector<std::string> ids, texts;
    for (auto* frame : tag->frameList()) {
        ids.push_back(frame->frameID().data() ? std::string(frame->frameID().data(), 4) : "");
        texts.push_back(frame->toString().to8Bit(true));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"TIT2", "TALB", "TPE1", "TRCK", "TPE2", "TXXX", "TXXX",
                                             "APIC"}));
    EXPECT_EQ(texts[0], "\u00dcbung \u263a");
    EXPECT_EQ(texts[3], "7");
    // The ReplayGain values of the samples as encoded, written over the
    // reserved ones: half a second of a 600 Hz sine at 0.3 plays from the MP3
    // at about -11.5 LUFS on both channels, 6.5 dB over the reference.
    const auto value = [&](const char* description) {
        auto* frame = TagLib::ID3v2::UserTextIdentificationFrame::find(tag, description);
        return frame ? frame->fieldList().back().to8Bit() : std::string();
    };
    const std::string gain = value("REPLAYGAIN_TRACK_GAIN"), peak = value("REPLAYGAIN_TRACK_PEAK");
    EXPECT_EQ(gain.size(), 9u) << gain;
    EXPECT_NEAR(std::stod(gain), -6.5, 0.2) << gain;
    EXPECT_EQ(gain.substr(6), " dB");
    EXPECT_EQ(peak.size(), 8u) << peak;
    EXPECT_NEAR(std::stod(peak), 0.3, 0.001) << peak;
    ASSERT_EQ(tag->frameListMap()["APIC"].size(), 1u);
    auto* pic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(tag->frameListMap()["APIC"][0]);
    EXPECT_EQ(pic->mimeType(), "image/png");
    EXPECT_EQ(pic->description(), "Cover");
    EXPECT_EQ(pic->type(), TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    EXPECT_EQ(pic->picture().size(), 23u);
    // After the tag, the audio as without one.
    EXPECT_TRUE(audio_of(testing_support::read_bytes(dir / "t.mp3")) ==
                whole_buffer_mp3(sine(0.5, 0.3), 64));
}

// A picture's kind is read from its first bytes, whatever its name says; a
// file that is neither a JPEG nor a PNG is refused.
TEST(Mp3FileTest, NoTagWithoutTagsAndPicturesByTheirFirstBytes) {
    TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
        std::string mime;  // "" when refused
    } cases[] = {
        {"named.png", "\xFF\xD8\xFF\xE0 a JPEG", "image/jpeg"},
        {"named.jpg", "\x89PNG\r\n\x1a\n a PNG", "image/png"},
        {"cover.webp", "RIFF webp bytes", ""},
        {"notes.jpg", "a text", ""},
        {"empty.png", "", ""},
    };
    for (const auto& c : cases) {
        write_bytes(dir / c.name, c.bytes);
        const std::string error =
            testing_support::error_of([&] { voice::read_picture(dir / c.name); });
        if (c.mime.empty()) {
            EXPECT_EQ(error,
                      "ValueError: " + (dir / c.name).string() + " is not a JPEG or PNG picture");
            continue;
        }
        EXPECT_EQ(error, "no error") << c.name;
        EXPECT_EQ(voice::read_picture(dir / c.name).mime, c.mime) << c.name;
    }
    const voice::Picture jpeg = voice::read_picture(dir / "named.png");

    // A picture without tags goes nowhere: the file has no ID3 tag at all.
    EXPECT_FALSE(write_mp3(dir / "bare.mp3", sine(0.2, 0.3), 64, {}, jpeg).cover_embedded);
    EXPECT_FALSE(TagLib::MPEG::File((dir / "bare.mp3").c_str()).hasID3v2Tag());
    EXPECT_EQ(testing_support::read_bytes(dir / "bare.mp3"), whole_buffer_mp3(sine(0.2, 0.3), 64));

    // A track number 0 and an empty text are left out.
    write_mp3(dir / "zero.mp3", sine(0.2, 0.3), 64,
              {{"title", std::string("T")}, {"tracknumber", 0LL}, {"genre", std::string()}});
    TagLib::MPEG::File zero((dir / "zero.mp3").c_str());
    auto map = zero.ID3v2Tag()->frameListMap();
    EXPECT_TRUE(map["TRCK"].isEmpty());
    EXPECT_TRUE(map["TCON"].isEmpty());
    EXPECT_EQ(map["TIT2"].size(), 1u);

    EXPECT_EQ(
        testing_support::error_of([&] { voice::read_picture(dir / "none.jpg"); }).substr(0, 9),
        "IOError: ");
}

TEST(Mp3FileTest, FailuresLeaveNoFileBehind) {
    TempDir dir;
    write_bytes(dir / "keep.mp3", "previous");
    EXPECT_THROW(write_mp3(dir / "keep.mp3", sine(0.1, 0.1), 0), base::ValueError);
    EXPECT_EQ(testing_support::read_bytes(dir / "keep.mp3"), "previous");
    EXPECT_THROW(write_mp3(dir / "no" / "dir.mp3", sine(0.1, 0.1)), base::IOError);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
