// LAME set up on its own, as the encoder's settings ask: 22050 Hz mono at a
// constant bitrate, quality 2, no VBR tag. Written apart from the program's
// encoder set-up on purpose, so that a test compares the two instead of one
// with itself. And LAME's decoder, for what a file plays as.
#pragma once

#include <lame/lame.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace reference_mp3 {

using Lame = std::unique_ptr<lame_global_flags, decltype(&lame_close)>;

// The encoder at `kbps`; empty when LAME refuses the settings.
inline Lame encoder(int kbps) {
    Lame lame(lame_init(), lame_close);
    if (!lame) return lame;
    lame_set_in_samplerate(lame.get(), 22050);
    lame_set_num_channels(lame.get(), 1);
    lame_set_mode(lame.get(), MONO);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_brate(lame.get(), kbps);
    lame_set_quality(lame.get(), 2);
    lame_set_bWriteVbrTag(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0) lame.reset();
    return lame;
}

// The MP3 frames of `pcm` encoded in one call and flushed: the reference a
// streamed encode must match byte for byte. Empty when LAME refuses.
inline std::string whole_buffer(const std::vector<int16_t>& pcm, int kbps) {
    const Lame lame = encoder(kbps);
    if (!lame) return {};
    std::vector<unsigned char> mp3(pcm.size() + pcm.size() / 4 + 14400);
    int n = lame_encode_buffer(lame.get(), pcm.data(), pcm.data(), static_cast<int>(pcm.size()),
                               mp3.data(), static_cast<int>(mp3.size()));
    if (n < 0) return {};
    const int flushed =
        lame_encode_flush(lame.get(), mp3.data() + n, static_cast<int>(mp3.size()) - n);
    if (flushed < 0) return {};
    n += flushed;
    return std::string(reinterpret_cast<const char*>(mp3.data()), static_cast<size_t>(n));
}

// The bytes after a file's ID3v2 tag: its MP3 frames.
inline std::string audio_of(const std::string& file) {
    if (file.compare(0, 3, "ID3") != 0) return file;
    size_t size = 0;
    for (size_t i = 6; i < 10 && i < file.size(); ++i)
        size = (size << 7) | (static_cast<unsigned char>(file[i]) & 0x7F);
    return file.substr(std::min(file.size(), 10 + size));
}

// The PCM an MP3 file decodes to through LAME's own decoder, from the frames
// after its ID3v2 tag as a player finds them; the stream's header (bitrate,
// rate) in `info`.
inline std::vector<int16_t> decode(const std::filesystem::path& mp3,
                                   mp3data_struct* info = nullptr) {
    std::ifstream in(mp3, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    const std::string frames = audio_of(file);
    std::vector<unsigned char> bytes(frames.begin(), frames.end());
    size_t at = 0;
    hip_t hip = hip_decode_init();
    std::vector<short> left(1 << 16), right(1 << 16);
    std::vector<int16_t> out;
    mp3data_struct header{};
    while (at < bytes.size()) {
        const size_t n = std::min<size_t>(4096, bytes.size() - at);
        int got = hip_decode_headers(hip, bytes.data() + at, n, left.data(), right.data(), &header);
        at += n;
        while (got > 0) {
            out.insert(out.end(), left.begin(), left.begin() + got);
            got = hip_decode_headers(hip, bytes.data(), 0, left.data(), right.data(), &header);
        }
    }
    hip_decode_exit(hip);
    if (info) *info = header;
    return out;
}

// decode() at full scale 1.
inline std::vector<double> decoded(const std::filesystem::path& mp3) {
    std::vector<double> out;
    for (const int16_t s : decode(mp3))
        out.push_back(s / 32768.0);
    return out;
}

}  // namespace reference_mp3
