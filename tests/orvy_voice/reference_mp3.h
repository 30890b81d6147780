// LAME set up on its own, as the encoder's settings ask: 22050 Hz mono at a
// constant bitrate, quality 2, no VBR tag. Written apart from the program's
// encoder set-up on purpose, so that a test compares the two instead of one
// with itself.
#pragma once

#include <lame/lame.h>

#include <cstdint>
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

}  // namespace reference_mp3
