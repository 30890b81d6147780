/*
 * Builds the MP3 file names for lessons and sets a new job's name apart from those already queued.
 * A base name is joined from class, lesson and preset; when a queued job holds it, the two jobs'
 * tag lists are compared position by position and the differing values are put before the
 * extension. Both ways of making a name replace forbidden characters first and fit the length
 * last.
 */
#include "orvy_gui/jobs/file_name.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/file_name.h"
#include "base/files.h"
#include "base/format.h"
#include "base/text.h"
#include "orvy_gui/jobs/band.h"
#include "orvy_voice/lesson_job.h"

namespace gui {

namespace {

bool forbidden(char32_t c) {
    // Control characters and DEL count as forbidden; code points from 0x80 up fall through to the
    // switch and are kept.
    if (c < 0x20 || c == 0x7f) return true;
    switch (c) {
        case U'<':
        case U'>':
        case U':':
        case U'"':
        case U'/':
        case U'\\':
        case U'|':
        case U'?':
        case U'*':
            return true;
        default:
            return false;
    }
}

// Only the plain space goes. A tab or line break stays here and becomes "_" later in
// safe_file_name().
std::string without_spaces(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != ' ') out += c;
    }
    return out;
}

// The first white-space-separated word of `text`, or "" when it has none.
std::string first_word(std::string_view text) {
    // Decoded to code points, so that the white-space test and the cut work on whole characters,
    // not on UTF-8 bytes.
    const std::u32string chars = base::to_u32(text);
    size_t start = 0;
    while (start < chars.size() && base::is_space(chars[start]))
        ++start;
    size_t end = start;
    while (end < chars.size() && !base::is_space(chars[end]))
        ++end;
    return base::to_utf8(std::u32string_view(chars).substr(start, end - start));
}

// A missing value gives an empty text without its prefix or unit, which distinct_file_name() takes
// as nothing to add.
std::string number_tag(const std::optional<double>& value, std::string_view before,
                       std::string_view after) {
    return value ? std::string(before) + base::fmt_g(*value) + std::string(after) : std::string();
}

// The band conditions in a file name: the preset's name ("poor"), or what
// the noise, fading and stations are ("snr6dB-qsb10dB-2qrm").
std::string band_tag(const morse::Conditions& c) {
    const std::string name = band_name(c);
    if (name != CUSTOM_BAND) return base::lower(name);
    return (c.snr ? number_tag(c.snr, "snr", "dB") : std::string("nonoise")) + "-" +
           number_tag(c.qsb_depth, "qsb", "dB") + "-" + std::to_string(c.qrm.size()) + "qrm";
}

// What a job's file name may add to tell it from another job, in order.
std::vector<std::string> job_tags(const voice::LessonJob& job) {
    // Every job must give the same number of entries in the same order, because
    // distinct_file_name() compares two lists by index. An unset value therefore keeps its place
    // as an empty text or a "no..." word.
    return {
        number_tag(job.wpm, "", "wpm"),
        number_tag(job.fwpm, "", "fwpm"),
        number_tag(job.freq, "", "Hz"),
        number_tag(job.delay_before, "before", "s"),
        number_tag(job.delay_after, "after", "s"),
        job.letters,
        number_tag(job.mins, "", "min"),
        job.voice.empty() ? std::string("novoice") : base::display(job.voice.stem()),
        number_tag(job.voice_rate, "rate", ""),
        job.loudness ? number_tag(job.loudness, "", "LUFS") : std::string("noloudness"),
        number_tag(job.voice_balance, "balance", "dB"),
        number_tag(job.cw_gain, "cw", ""),
        number_tag(job.voice_gain, "voice", ""),
        job.keep_alive ? number_tag(job.keep_alive, "keepalive", "dB") : std::string("nokeepalive"),
        number_tag(job.bitrate, "", "kbps"),
        band_tag(job.conditions),
        job.conditions.pitch ? number_tag(job.conditions.pitch->low, "pitch", "") + "-" +
                                   number_tag(job.conditions.pitch->high, "", "Hz")
                             : std::string("onepitch")};
}

// `name` with "-{tag}" before its extension, made safe and fitted.
std::string with_tag(const std::string& name, const std::string& tag) {
    // Without a dot the tag goes at the end. The result is made safe again because a tag can hold
    // free text, such as the voice file's stem.
    const size_t dot = name.rfind('.');
    const size_t cut = dot == std::string::npos ? name.size() : dot;
    return base::fit_file_name(
        safe_file_name(name.substr(0, cut) + "-" + without_spaces(tag) + name.substr(cut)));
}

}  // namespace

std::string distinct_file_name(const std::string& name, const voice::LessonJob& job,
                               const std::vector<QueuedFile>& queued) {
    const std::vector<std::string> tags = job_tags(job);
    std::string candidate = name;
    for (size_t i = 0; i < tags.size(); ++i) {
        // Looked up anew on each pass, since the lengthened name may belong to another queued job.
        // With "A.mp3" queued at 20 wpm and "A-25wpm.mp3" at 25 wpm, Farnsworth 12, a new job at
        // 25 wpm, Farnsworth 15 becomes "A-25wpm.mp3", then "A-25wpm-15fwpm.mp3".
        const auto holder = std::find_if(queued.begin(), queued.end(), [&](const QueuedFile& file) {
            return file.first == candidate;
        });
        if (holder == queued.end()) break;
        if (!tags[i].empty() && job_tags(*holder->second)[i] != tags[i])
            candidate = with_tag(candidate, tags[i]);
    }
    return candidate;
}

std::string lesson_file_name(std::string_view cls, std::string_view lesson,
                             std::string_view preset) {
    // A preset of white space alone is not empty, so it gives no word and is left out below
    // instead of becoming "custom".
    const std::string word = first_word(preset);
    const std::vector<std::string> parts = {std::string(cls), std::string(lesson),
                                            preset.empty() ? std::string("custom") : word};
    std::string name;
    for (const auto& part : parts) {
        if (part.empty()) continue;
        if (!name.empty()) name += '-';
        name += without_spaces(part);
    }
    return base::fit_file_name(safe_file_name(name + ".mp3"));
}

std::string safe_file_name(std::string_view name) {
    std::u32string chars = base::to_u32(name);
    for (char32_t& c : chars) {
        if (forbidden(c)) c = U'_';
    }
    // Only the first character is looked at: "..a" becomes "_.a". A second run changes nothing, so
    // names already safe can pass through again.
    if (!chars.empty() && chars.front() == U'.') chars.front() = U'_';
    return base::to_utf8(chars);
}

}  // namespace gui
