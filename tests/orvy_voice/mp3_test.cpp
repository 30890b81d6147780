#include "orvy_voice/mp3.h"

#include <gtest/gtest.h>
#include <lame/lame.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <cmath>
#include <numbers>

#include "base/errors.h"
#include "tests/support/support.h"

namespace {

using testing_support::TempDir;
using testing_support::write_bytes;

morse::Samples sine(double seconds, double level) {
    morse::Samples s(static_cast<size_t>(seconds * 22050));
    for (size_t k = 0; k < s.size(); ++k)
        s[k] = level * std::sin(2 * std::numbers::pi * 600 * k / 22050.0);
    return s;
}

// Decodes a whole MP3 file with LAME's own decoder.
std::vector<int16_t> decode(const std::filesystem::path& path) {
    const std::string bytes = testing_support::read_bytes(path);
    hip_t hip = hip_decode_init();
    std::vector<int16_t> out;
    std::vector<short> left(1 << 16), right(1 << 16);
    auto* data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
    for (size_t at = 0; at < bytes.size(); at += 4096) {
        const size_t len = std::min<size_t>(4096, bytes.size() - at);
        int n = hip_decode(hip, data + at, len, left.data(), right.data());
        while (n > 0) {
            out.insert(out.end(), left.begin(), left.begin() + n);
            n = hip_decode(hip, data, 0, left.data(), right.data());
        }
    }
    hip_decode_exit(hip);
    return out;
}

TEST(WriteMp3Test, DecodesToTheBufferAtTheRightLevel) {
    TempDir dir;
    const auto samples = sine(3.0, 0.5);
    voice::write_mp3(dir / "a.mp3", samples);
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
    EXPECT_NEAR(static_cast<double>(std::filesystem::file_size(dir / "a.mp3")), 24000, 1000);
}

TEST(WriteMp3Test, TagsAreId3v23InTableOrder) {
    TempDir dir;
    write_bytes(dir / "cover.PNG", "\x89PNG fake picture bytes");
    const voice::Tags tags = {{"title", std::string("\u00dcbung \u263a")},
                              {"albumartist", std::string("TORVEK")},
                              {"album", std::string("K7 AB")},
                              {"tracknumber", 7LL},
                              {"genre", std::string("")},
                              {"artist", std::string("Ditmark")}};
    for (int round = 0; round < 2; ++round)
        voice::write_mp3(dir / "t.mp3", sine(0.5, 0.3), 22050, 64, tags, dir / "cover.PNG");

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
    EXPECT_EQ(ids, (std::vector<std::string>{"TIT2", "TALB", "TPE1", "TRCK", "TPE2", "APIC"}));
    EXPECT_EQ(texts[0], "\u00dcbung \u263a");
    EXPECT_EQ(texts[3], "7");
    ASSERT_EQ(tag->frameListMap()["APIC"].size(), 1u);
    auto* pic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(tag->frameListMap()["APIC"][0]);
    EXPECT_EQ(pic->mimeType(), "image/png");
    EXPECT_EQ(pic->description(), "Cover");
    EXPECT_EQ(pic->type(), TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    EXPECT_EQ(pic->picture().size(), 23u);
}

TEST(WriteMp3Test, CoverAndTagEdgeCases) {
    TempDir dir;
    write_bytes(dir / "cover.webp", "webp bytes");
    std::filesystem::create_directory(dir / "folder.jpg");
    const voice::Tags tags = {{"title", std::string("T")}, {"tracknumber", 0LL}};
    struct Case {
        std::string name;
        voice::Tags tags;
        std::optional<std::filesystem::path> artwork;
        bool id3;
        int pictures;
        std::string mime, note;
    } cases[] = {
        {"notags.mp3", {}, dir / "cover.webp", false, 0, "", ""},
        {"webp.mp3", tags, dir / "cover.webp", true, 1, "image/jpeg", ""},
        {"missing.mp3", tags, dir / "nope.jpg", true, 0, "", ""},
        {"unreadable.mp3", tags, dir / "folder.jpg", true, 0, "",
         "# note: could not embed artwork: "},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        voice::write_mp3(dir / c.name, sine(0.2, 0.3), 22050, 64, c.tags, c.artwork);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.substr(0, c.note.size()), c.note) << c.name;
        EXPECT_EQ(err.empty(), c.note.empty()) << c.name;
        TagLib::MPEG::File file((dir / c.name).c_str());
        EXPECT_EQ(file.hasID3v2Tag(), c.id3) << c.name;
        if (!c.id3) continue;
        auto map = file.ID3v2Tag()->frameListMap();
        EXPECT_TRUE(map["TRCK"].isEmpty()) << c.name;
        EXPECT_EQ(static_cast<int>(map["APIC"].size()), c.pictures) << c.name;
        if (c.pictures) {
            EXPECT_EQ(
                dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(map["APIC"][0])->mimeType(),
                c.mime.c_str());
        }
    }
}

TEST(WriteMp3Test, FailuresLeaveNoFileBehind) {
    TempDir dir;
    write_bytes(dir / "keep.mp3", "previous");
    EXPECT_THROW(voice::write_mp3(dir / "keep.mp3", sine(0.1, 0.1), 0), base::ValueError);
    EXPECT_EQ(testing_support::read_bytes(dir / "keep.mp3"), "previous");
    EXPECT_THROW(voice::write_mp3(dir / "no" / "dir.mp3", sine(0.1, 0.1)), base::IOError);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
