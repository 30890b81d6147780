/*
 * Writes samples as a mono 16-bit PCM WAV file. The header goes out first with sizes taken from an
 * announced sample count and is not rewritten later, so the blocks that follow must add up to that
 * count, which finish checks. write_wav runs the whole sequence on a temporary path handed to it
 * by base::replace_file.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/files.h"
#include "morse_render/audio.h"

namespace morse {

namespace {

// Shifts the bytes out one by one, lowest first, so the little-endian layout does not depend on
// the host.
void put_u32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put_u16(char* p, uint16_t v) {
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}

}  // namespace

int16_t to_pcm16(double sample) {
    // std::clamp would let NaN through, and converting NaN to an integer is undefined.
    if (std::isnan(sample)) return 0;
    // The scale is symmetric and the fraction is cut off: 1.0 gives 32767, -1.0 gives -32767 and
    // 0.5 gives 16383.
    return static_cast<int16_t>(std::clamp(sample, -1.0, 1.0) * 32767.0);
}

std::vector<int16_t> to_pcm16(const Samples& samples) {
    std::vector<int16_t> out(samples.size());
    std::transform(samples.begin(), samples.end(), out.begin(),
                   [](double s) { return to_pcm16(s); });
    return out;
}

WavWriter::WavWriter(std::ostream& out, uint64_t samples, int sample_rate)
    : out_(out), announced_(samples) {
    if (sample_rate <= 0) throw base::ValueError("sample_rate must be positive");
    // The RIFF size field holds 36 + data_size and must fit in 32 bits, which leaves room for
    // 2147483629 samples.
    constexpr uint64_t kMaxData = 0xFFFFFFFFull - 36;
    const uint64_t data_size = 2ull * samples;
    // Compares the sample count, not data_size, because the doubling above can wrap for a huge
    // count.
    if (samples > kMaxData / 2)
        throw base::ValueError("too much audio for a WAV file: " + std::to_string(samples) +
                               " samples");

    char header[44];
    std::memcpy(header, "RIFF", 4);
    put_u32(header + 4, static_cast<uint32_t>(36 + data_size));
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put_u32(header + 16, 16);
    put_u16(header + 20, 1);
    put_u16(header + 22, 1);
    put_u32(header + 24, static_cast<uint32_t>(sample_rate));
    put_u32(header + 28, static_cast<uint32_t>(sample_rate) * 2);
    put_u16(header + 32, 2);
    put_u16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    put_u32(header + 40, static_cast<uint32_t>(data_size));
    out_.write(header, sizeof header);
}

void WavWriter::write(std::span<const double> block) {
    // The buffer is a member, so blocks of equal size reuse its storage.
    bytes_.resize(2 * block.size());
    for (size_t k = 0; k < block.size(); ++k)
        put_u16(bytes_.data() + 2 * k, static_cast<uint16_t>(to_pcm16(block[k])));
    out_.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
    written_ += block.size();
}

// Compares counts only; it neither flushes nor checks the stream.
void WavWriter::finish() const {
    if (written_ != announced_)
        throw base::RuntimeError("a WAV file announced " + std::to_string(announced_) +
                                 " samples and got " + std::to_string(written_));
}

void write_wav(const std::filesystem::path& path, const Samples& samples, int sample_rate) {
    base::replace_file(path, [&](const std::filesystem::path& tmp) {
        base::FileWriter out(tmp, path);
        WavWriter wav(out.stream(), samples.size(), sample_rate);
        // In blocks: the PCM16 copy stays small whatever the length.
        constexpr size_t kBlock = 1 << 15;
        // With no samples the loop is skipped and the file is just the 44-byte header.
        for (size_t i = 0; i < samples.size(); i += kBlock) {
            wav.write(std::span(samples).subspan(i, std::min(kBlock, samples.size() - i)));
            out.check();
        }
        wav.finish();
        out.close();
    });
}

}  // namespace morse
