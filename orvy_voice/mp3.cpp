#include "orvy_voice/mp3.h"

#include <lame/lame.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

#include "base/errors.h"
#include "base/files.h"
#include "base/text.h"

namespace voice {

const std::array<std::pair<const char*, const char*>, 6> TAG_FRAMES = {{
    {"title", "TIT2"},
    {"album", "TALB"},
    {"artist", "TPE1"},
    {"tracknumber", "TRCK"},
    {"genre", "TCON"},
    {"albumartist", "TPE2"},
}};

namespace {

// The ReplayGain frames' descriptions and the values they are written with
// first: as wide as every real value.
constexpr const char* kGainFrame = "REPLAYGAIN_TRACK_GAIN";
constexpr const char* kPeakFrame = "REPLAYGAIN_TRACK_PEAK";
constexpr const char* kGainReserved = "+00.00 dB";
constexpr const char* kPeakReserved = "0.000000";

std::string gain_text(double db) {
    char text[16];
    std::snprintf(text, sizeof text, "%+06.2f dB", db);
    return text;
}

std::string peak_text(double peak) {
    char text[16];
    std::snprintf(text, sizeof text, "%.6f", std::clamp(peak, 0.0, 1.0));
    return text;
}

TagLib::ID3v2::Frame* user_text_frame(const char* description, const char* text) {
    auto* frame = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::Latin1);
    frame->setDescription(description);
    frame->setText(text);
    return frame;
}

// Where the value of the TXXX frame `description` starts in the tag's bytes.
std::streamoff value_offset(const TagLib::ByteVector& tag, const char* description,
                            const char* value) {
    const std::string bytes(tag.data(), tag.size());
    const std::string frame = std::string(description) + '\0' + value;
    const size_t at = bytes.find(frame);
    if (at == std::string::npos) throw base::RuntimeError("the ReplayGain frame is missing");
    return static_cast<std::streamoff>(at + frame.size() - std::string(value).size());
}

TagLib::String tag_text(const std::string& utf8) {
    return TagLib::String(utf8, TagLib::String::UTF8);
}

// ID3v2.3 knows Latin-1 and UTF-16: Latin-1 where the text fits, else UTF-16 with BOM.
TagLib::String::Type encoding_for(const std::string& utf8) {
    for (char32_t c : base::to_u32(utf8))
        if (c > 0xFF) return TagLib::String::UTF16;
    return TagLib::String::Latin1;
}

std::optional<std::string> tag_string(const TagValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) {
        if (s->empty()) return std::nullopt;
        return *s;
    }
    const long long n = std::get<long long>(value);
    if (n == 0) return std::nullopt;
    return std::to_string(n);
}

// The encoder's settings, one place for the encoder and for the bitrate check.
// False when LAME refuses them.
bool set_up(lame_global_flags* lame, int sample_rate, int bitrate,
            Mp3Quality quality = Mp3Quality::best) {
    lame_set_in_samplerate(lame, sample_rate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_VBR(lame, vbr_off);
    lame_set_brate(lame, bitrate);
    lame_set_quality(lame, static_cast<int>(quality));
    // No Xing/Info frame: written at the start, it would need the stream to
    // be rewound at the end.
    lame_set_bWriteVbrTag(lame, 0);
    return sample_rate > 0 && bitrate > 0 && lame_init_params(lame) >= 0;
}

// The bitrates that LAME, set up as the encoder, writes unchanged at
// `sample_rate` and without changing that rate: of its tables' bitrates, the
// ones it keeps. (Below 32 kbps it would resample 22050 Hz to 16 or 8 kHz.)
std::vector<int> kept_bitrates(int sample_rate) {
    std::vector<int> kept;
    for (int version = 0; version < 3; ++version) {
        // Index 0 is the free format, 15 is forbidden.
        for (int i = 1; i < 15; ++i) {
            const int bitrate = lame_get_bitrate(version, i);
            if (std::find(kept.begin(), kept.end(), bitrate) != kept.end()) continue;
            lame_global_flags* lame = lame_init();
            if (!lame) throw base::RuntimeError("cannot start the MP3 encoder");
            if (set_up(lame, sample_rate, bitrate) && lame_get_brate(lame) == bitrate &&
                lame_get_out_samplerate(lame) == sample_rate)
                kept.push_back(bitrate);
            lame_close(lame);
        }
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

// mp3_level_db()'s measurement: a second of a 1 kHz tone at half level,
// encoded at 64 kbps and decoded with LAME's own decoder.
double measured_mp3_level_db() {
    const int rate = morse::SAMPLE_RATE;
    std::vector<short> pcm(static_cast<size_t>(rate));
    double in = 0;
    for (size_t k = 0; k < pcm.size(); ++k) {
        pcm[k] = morse::to_pcm16(
            0.5 * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(k) / rate));
        in += static_cast<double>(pcm[k]) * pcm[k];
    }
    lame_global_flags* lame = lame_init();
    if (!lame) return 0;
    std::vector<unsigned char> mp3(pcm.size() * 2 + 14400);
    int n = -1;
    if (set_up(lame, rate, 64)) {
        n = lame_encode_buffer(lame, pcm.data(), pcm.data(), static_cast<int>(pcm.size()),
                               mp3.data(), static_cast<int>(mp3.size()));
        if (n >= 0) {
            const int flushed =
                lame_encode_flush(lame, mp3.data() + n, static_cast<int>(mp3.size()) - n);
            n = flushed < 0 ? -1 : n + flushed;
        }
    }
    lame_close(lame);
    hip_t hip = n > 0 ? hip_decode_init() : nullptr;
    if (!hip) return 0;
    std::vector<short> left(1 << 16), right(1 << 16);
    double out = 0;
    // Fed as a file is read: the decoder gives each frame once it has the next.
    for (int at = 0; at < n; at += 4096) {
        const int len = std::min(4096, n - at);
        int got =
            hip_decode(hip, mp3.data() + at, static_cast<size_t>(len), left.data(), right.data());
        while (got > 0) {
            for (int k = 0; k < got; ++k)
                out += static_cast<double>(left[static_cast<size_t>(k)]) *
                       left[static_cast<size_t>(k)];
            got = hip_decode(hip, mp3.data(), 0, left.data(), right.data());
        }
    }
    hip_decode_exit(hip);
    return out > 0 ? 10 * std::log10(out / in) : 0;
}

}  // namespace

double mp3_level_db() {
    static const double level = measured_mp3_level_db();
    return level;
}

Picture read_picture(const std::filesystem::path& path) {
    std::string bytes = base::read_file(path);
    // The signatures the formats begin with; a player shows nothing else.
    if (bytes.starts_with("\x89PNG")) return {std::move(bytes), "image/png"};
    if (bytes.starts_with("\xFF\xD8\xFF")) return {std::move(bytes), "image/jpeg"};
    throw base::ValueError(base::display(path) + " is not a JPEG or PNG picture");
}

std::vector<int> mp3_bitrates(int sample_rate) {
    // Asked once for the lessons' own rate: the window checks every job.
    static const std::vector<int> lesson_rate = kept_bitrates(morse::SAMPLE_RATE);
    return sample_rate == morse::SAMPLE_RATE ? lesson_rate : kept_bitrates(sample_rate);
}

void check_bitrate(std::string_view what, long long kbps, int sample_rate) {
    const auto rates = mp3_bitrates(sample_rate);
    if (std::find(rates.begin(), rates.end(), kbps) != rates.end()) return;
    std::string listed;
    for (int rate : rates)
        listed += (listed.empty() ? "" : ", ") + std::to_string(rate);
    throw base::ValueError(std::string(what) + ": " + std::to_string(kbps) +
                           " is not a bitrate of MP3 files at " + std::to_string(sample_rate) +
                           " Hz; use one of " + listed);
}

struct Mp3Encoder::Lame {
    lame_global_flags* flags = lame_init();
    ~Lame() {
        if (flags) lame_close(flags);
    }
};

Mp3Encoder::Mp3Encoder(std::ostream& out, int bitrate, int sample_rate, Mp3Quality quality)
    : lame_(std::make_unique<Lame>()), out_(out) {
    if (!lame_->flags) throw base::RuntimeError("cannot start the MP3 encoder");
    if (!set_up(lame_->flags, sample_rate, bitrate, quality))
        throw base::ValueError("the MP3 encoder refuses " + std::to_string(sample_rate) +
                               " Hz at " + std::to_string(bitrate) + " kbps");
}

Mp3Encoder::~Mp3Encoder() = default;

void Mp3Encoder::write_tag(const Tags& tags, const Picture* cover) {
    if (tags.empty()) return;
    TagLib::ID3v2::Tag tag;
    for (const auto& [key, frame_id] : TAG_FRAMES) {
        const auto it = tags.find(key);
        if (it == tags.end()) continue;
        const auto text = tag_string(it->second);
        if (!text) continue;
        auto* frame = new TagLib::ID3v2::TextIdentificationFrame(frame_id, encoding_for(*text));
        frame->setText(tag_text(*text));
        tag.addFrame(frame);
    }
    if (const auto it = tags.find("comment"); it != tags.end()) {
        if (const auto text = tag_string(it->second)) {
            auto* comment = new TagLib::ID3v2::CommentsFrame(encoding_for(*text));
            comment->setLanguage("eng");
            comment->setText(tag_text(*text));
            tag.addFrame(comment);
        }
    }
    tag.addFrame(user_text_frame(kGainFrame, kGainReserved));
    tag.addFrame(user_text_frame(kPeakFrame, kPeakReserved));
    if (cover) {
        auto* picture = new TagLib::ID3v2::AttachedPictureFrame;
        picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        picture->setDescription("Cover");
        picture->setMimeType(cover->mime);
        picture->setPicture(
            TagLib::ByteVector(cover->bytes.data(), static_cast<unsigned>(cover->bytes.size())));
        tag.addFrame(picture);
    }
    const TagLib::ByteVector bytes = tag.render(TagLib::ID3v2::v3);
    const std::streamoff start = out_.tellp();
    gain_at_ = start + value_offset(bytes, kGainFrame, kGainReserved);
    peak_at_ = start + value_offset(bytes, kPeakFrame, kPeakReserved);
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    meter_ = std::make_unique<LoudnessMeter>();
}

void Mp3Encoder::write(std::span<const double> block) {
    // LAME takes at most INT_MAX samples a call; a block is far smaller.
    pcm_.resize(block.size());
    std::transform(block.begin(), block.end(), pcm_.begin(),
                   [](double s) { return morse::to_pcm16(s); });
    if (meter_) {
        encoded_.resize(pcm_.size());
        std::transform(pcm_.begin(), pcm_.end(), encoded_.begin(),
                       [](short s) { return s / 32768.0; });
        meter_->add(encoded_);
    }
    // LAME's worst case for one call: 1.25 x samples + 7200 bytes.
    mp3_.resize(block.size() + block.size() / 4 + 7200);
    const int n =
        lame_encode_buffer(lame_->flags, pcm_.data(), pcm_.data(), static_cast<int>(pcm_.size()),
                           mp3_.data(), static_cast<int>(mp3_.size()));
    if (n < 0) throw base::RuntimeError("MP3 encoding failed (" + std::to_string(n) + ")");
    out_.write(reinterpret_cast<const char*>(mp3_.data()), n);
}

void Mp3Encoder::finish() {
    mp3_.resize(7200);
    const int n = lame_encode_flush(lame_->flags, mp3_.data(), static_cast<int>(mp3_.size()));
    if (n < 0) throw base::RuntimeError("MP3 encoding failed (" + std::to_string(n) + ")");
    out_.write(reinterpret_cast<const char*>(mp3_.data()), n);
    if (!meter_) return;
    // The loudness of the file as it plays.
    const ReplayGain rg = replay_gain(meter_->integrated() + mp3_level_db(), meter_->sample_peak());
    const std::streamoff end = out_.tellp();
    const std::string gain = gain_text(rg.gain_db);
    const std::string peak = peak_text(rg.peak);
    out_.seekp(gain_at_);
    out_.write(gain.data(), static_cast<std::streamsize>(gain.size()));
    out_.seekp(peak_at_);
    out_.write(peak.data(), static_cast<std::streamsize>(peak.size()));
    out_.seekp(end);
}

}  // namespace voice
