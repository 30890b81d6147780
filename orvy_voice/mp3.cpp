#include "orvy_voice/mp3.h"

#include <lame/lame.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>

#include <algorithm>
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
bool set_up(lame_global_flags* lame, int sample_rate, int bitrate) {
    lame_set_in_samplerate(lame, sample_rate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_VBR(lame, vbr_off);
    lame_set_brate(lame, bitrate);
    lame_set_quality(lame, 2);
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

}  // namespace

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

Mp3Encoder::Mp3Encoder(std::ostream& out, int bitrate, int sample_rate)
    : lame_(std::make_unique<Lame>()), out_(out) {
    if (!lame_->flags) throw base::RuntimeError("cannot start the MP3 encoder");
    if (!set_up(lame_->flags, sample_rate, bitrate))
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
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Mp3Encoder::write(std::span<const double> block) {
    // LAME takes at most INT_MAX samples a call; a block is far smaller.
    pcm_.resize(block.size());
    std::transform(block.begin(), block.end(), pcm_.begin(),
                   [](double s) { return morse::to_pcm16(s); });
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
}

}  // namespace voice
