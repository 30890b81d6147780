/*
 * Checks write_wav by reading its files back as raw bytes: the header fields and sample conversion
 * first, then that a refused write leaves an existing file as it was. The two helpers decode
 * numbers independently of the writer.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/errors.h"
#include "morse_render/audio.h"
#include "tests/support/support.h"

namespace {

using testing_support::read_bytes;
using testing_support::TempDir;

// Lowest byte first, as WAV stores numbers. The unsigned cast keeps a byte above 127 from
// spreading its sign into the higher bits.
uint32_t u32_at(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}
int16_t i16_at(const std::string& b, size_t at) {
    return static_cast<int16_t>(static_cast<unsigned char>(b[at]) |
                                (static_cast<unsigned char>(b[at + 1]) << 8));
}

TEST(WavTest, HeaderAndConvertedSamples) {
    TempDir dir;
    morse::write_wav(dir / "a.wav", {0.7, -0.7, 1.5, -1.5, 0}, 22050);
    const std::string b = read_bytes(dir / "a.wav");
    // 44 header bytes plus five 2-byte samples; the RIFF size at 4 leaves out its first 8 bytes,
    // giving 46.
    ASSERT_EQ(b.size(), 54u);
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(u32_at(b, 4), 46u);
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32_at(b, 16), 16u);
    EXPECT_EQ(u32_at(b, 20), 0x00010001u);  // PCM, one channel
    EXPECT_EQ(u32_at(b, 24), 22050u);
    EXPECT_EQ(u32_at(b, 28), 44100u);
    EXPECT_EQ(u32_at(b, 32), 0x00100002u);  // block align 2, 16 bits
    EXPECT_EQ(b.substr(36, 4), "data");
    EXPECT_EQ(u32_at(b, 40), 10u);
    // 0.7 * 32767 = 22936.9 loses its fraction, and 1.5 is clipped to full scale, symmetric at
    // -32767.
    const int16_t expected[] = {22936, -22936, 32767, -32767, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(i16_at(b, 44 + 2 * i), expected[i]);
}

TEST(WavTest, FailuresLeaveThePreviousFile) {
    TempDir dir;
    const auto path = dir / "keep.wav";
    morse::write_wav(path, {0.5}, 22050);
    const std::string before = read_bytes(path);
    // A zero rate must be refused before keep.wav is opened for writing.
    EXPECT_THROW(morse::write_wav(path, {0.1}, 0), base::ValueError);
    EXPECT_EQ(read_bytes(path), before);
    EXPECT_THROW(morse::write_wav(dir / "no" / "such" / "x.wav", {0.1}), base::IOError);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
