#include "orvy_voice/mp3.h"

#include <lame/lame.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include <algorithm>
#include <iostream>
#include <memory>

#include "base/big_alloc.h"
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

std::string encode(const morse::Samples& samples, int sample_rate, int bitrate) {
    std::unique_ptr<lame_global_flags, decltype(&lame_close)> lame(lame_init(), lame_close);
    if (!lame) throw base::RuntimeError("cannot start the MP3 encoder");
    lame_set_in_samplerate(lame.get(), sample_rate);
    lame_set_num_channels(lame.get(), 1);
    lame_set_mode(lame.get(), MONO);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_brate(lame.get(), bitrate);
    lame_set_quality(lame.get(), 2);
    // No Xing/Info frame: it would only be a blank frame at the start of a
    // file written from a buffer.
    lame_set_bWriteVbrTag(lame.get(), 0);
    if (sample_rate <= 0 || bitrate <= 0 || lame_init_params(lame.get()) < 0)
        throw base::ValueError("the MP3 encoder refuses " + std::to_string(sample_rate) +
                               " Hz at " + std::to_string(bitrate) + " kbps");

    // Lesson-sized buffers: from the big-block allocator, like the samples.
    std::vector<int16_t, base::BigAllocator<int16_t>> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(),
                   [](double s) { return morse::to_pcm16(s); });
    if (pcm.size() > static_cast<size_t>(INT32_MAX / 2))
        throw base::ValueError("too much audio for one MP3 file");
    // LAME's worst case for one call: 1.25 x samples + 7200 bytes.
    std::vector<unsigned char, base::BigAllocator<unsigned char>> buf(pcm.size() + pcm.size() / 4 +
                                                                      7200);
    const int n =
        lame_encode_buffer(lame.get(), pcm.data(), pcm.data(), static_cast<int>(pcm.size()),
                           buf.data(), static_cast<int>(buf.size()));
    if (n < 0) throw base::RuntimeError("MP3 encoding failed (" + std::to_string(n) + ")");
    unsigned char tail[7200];
    const int m = lame_encode_flush(lame.get(), tail, static_cast<int>(sizeof tail));
    if (m < 0) throw base::RuntimeError("MP3 encoding failed (" + std::to_string(m) + ")");
    std::string out;
    out.reserve(static_cast<size_t>(n + m));
    out.append(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(n));
    out.append(reinterpret_cast<const char*>(tail), static_cast<size_t>(m));
    return out;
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

void save_v23(TagLib::MPEG::File& file, const std::filesystem::path& shown) {
    if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v3,
                   TagLib::File::DoNotDuplicate))
        throw base::IOError("cannot write the tag of " + base::display(shown));
}

void write_text_tags(const std::filesystem::path& file_path, const Tags& tags,
                     const std::filesystem::path& shown) {
    TagLib::MPEG::File file(file_path.c_str(), false);
    if (!file.isValid()) throw base::IOError("cannot read back " + base::display(shown));
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    for (const auto& [key, frame_id] : TAG_FRAMES) {
        const auto it = tags.find(key);
        if (it == tags.end()) continue;
        const auto text = tag_string(it->second);
        if (!text) continue;
        auto* frame = new TagLib::ID3v2::TextIdentificationFrame(frame_id, encoding_for(*text));
        frame->setText(tag_text(*text));
        tag->addFrame(frame);
    }
    save_v23(file, shown);
}

void embed_cover(const std::filesystem::path& file_path, const std::filesystem::path& artwork,
                 const std::filesystem::path& shown) {
    const std::string bytes = base::read_file(artwork);
    std::string ext = artwork.extension().string();
    const bool png = base::lower(ext) == ".png";

    TagLib::MPEG::File file(file_path.c_str(), false);
    if (!file.isValid()) throw base::IOError("cannot read back " + base::display(shown));
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    tag->removeFrames("APIC");
    auto* picture = new TagLib::ID3v2::AttachedPictureFrame;
    picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    picture->setDescription("Cover");
    picture->setMimeType(png ? "image/png" : "image/jpeg");
    picture->setPicture(TagLib::ByteVector(bytes.data(), static_cast<unsigned>(bytes.size())));
    tag->addFrame(picture);
    save_v23(file, shown);
}

}  // namespace

void write_mp3(const std::filesystem::path& path, const morse::Samples& samples, int sample_rate,
               int bitrate, const Tags& tags, const std::optional<std::filesystem::path>& artwork) {
    const std::string mp3 = encode(samples, sample_rate, bitrate);
    base::replace_file(path, [&](const std::filesystem::path& tmp) {
        {
            base::FileWriter out(tmp, path);
            out.write(mp3);
            out.close();
        }
        if (tags.empty()) return;
        write_text_tags(tmp, tags, path);
        std::error_code ec;
        if (!artwork || !std::filesystem::exists(*artwork, ec)) return;
        try {
            embed_cover(tmp, *artwork, path);
        } catch (const std::exception& e) {
            std::cerr << "# note: could not embed artwork: " << e.what() << "\n";
        }
    });
}

}  // namespace voice
