/*
 * Turns a voice's parsed JSON into a VoiceConfig, or throws ValueError at the first field that
 * does not fit. A small reader carries the config's name for the messages and does the type and
 * range checks, while the parser starts from the struct's defaults and overwrites what the JSON
 * gives. Order matters for the phoneme map: it is filled before the clusters and num_symbols,
 * which are both checked against it.
 */
#include "orvy_voice/download/voice_config.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/errors.h"
#include "base/files.h"
#include "base/range.h"
#include "base/text.h"
#include "morse_render/limits.h"

namespace voice {

namespace {

class Reader {
  public:
    explicit Reader(std::string what) : what_(std::move(what)) {}

    // Being noreturn, it lets the helpers use a value right after a failed check without an else
    // branch.
    [[noreturn]] void fail(const std::string& detail) const {
        throw base::ValueError("voice config " + what_ + ": " + detail);
    }

    // The member `key` of `object`, or nullptr when it is absent or null.
    const base::Json* find(const base::Json& object, const char* key) const {
        // A null member keeps the default just as a missing one does. The pointer refers into the
        // caller's JSON and is good only while that lives unchanged.
        const auto it = object.find(key);
        return it == object.end() || it->is_null() ? nullptr : &*it;
    }

    const base::Json* object(const base::Json& parent, const char* key,
                             const std::string& name) const {
        const base::Json* value = find(parent, key);
        // A value of another type is an error, not treated as absent, so a misshapen section
        // cannot silently fall back to defaults.
        if (value && !value->is_object()) fail(name + " must be an object");
        return value;
    }

    int64_t whole(const base::Json& value, const std::string& name, int64_t min) const {
        // The test is on how the number is held, not on its value: 3.0 is floating point and is
        // refused.
        if (!value.is_number_integer()) fail(name + " must be a whole number");
        // Numbers above the int64 maximum are held as unsigned, and get<int64_t> would wrap them:
        // 9223372036854775808 would turn negative and be reported as below `min`.
        if (value.is_number_unsigned() &&
            value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            fail(name + " is too large");
        const auto n = value.get<int64_t>();
        if (n < min) fail(name + " must be at least " + std::to_string(min));
        return n;
    }

    // A number within `range` (morse_render/limits.h).
    double ranged(const base::Json& value, const base::Range& range,
                  const std::string& name) const {
        if (!value.is_number()) fail(name + " must be a number");
        const auto v = value.get<double>();
        const std::string problem = base::range_problem(v, range);
        if (!problem.empty()) fail(name + ": " + problem);
        return v;
    }

    float real(const base::Json& value, const std::string& name) const {
        if (!value.is_number()) fail(name + " must be a number");
        const auto v = value.get<double>();
        // Negated so that NaN, for which the comparison is false, fails too. It must come before
        // the cast, which is undefined for a double beyond float's range: 1e38 passes, 1e39 does
        // not.
        if (!(std::abs(v) <= std::numeric_limits<float>::max())) fail(name + " is out of range");
        return static_cast<float>(v);
    }

  private:
    std::string what_;
};

}  // namespace

void PhonemeIdMap::add(std::u32string phoneme, std::vector<int64_t> phoneme_ids) {
    // A phoneme added twice keeps the later ids; the two lists are not joined.
    ids.insert_or_assign(std::move(phoneme), std::move(phoneme_ids));
}

void PhonemeIdMap::add_cluster(std::u32string cluster) {
    // The length is taken before the move, which may leave `cluster` empty. "aɪ" counts as 2.
    longest_cluster = std::max(longest_cluster, cluster.size());
    clusters.insert(std::move(cluster));
}

std::filesystem::path voice_config_path(const std::filesystem::path& model_path) {
    std::filesystem::path config = model_path;
    // Appends to the name as it stands, so "en_US-lessac-high.onnx" becomes
    // "en_US-lessac-high.onnx.json"; replace_extension would lose the ".onnx".
    config += ".json";
    return config;
}

VoiceConfig parse_voice_config(const base::Json& json, const std::string& what) {
    const Reader r(what);
    if (!json.is_object()) r.fail("not a JSON object");
    VoiceConfig config;

    if (const auto* audio = r.object(json, "audio", "audio"))
        if (const auto* rate = r.find(*audio, "sample_rate")) {
            const std::string name = "audio.sample_rate";
            // ranged also takes fractions, and the cast below would cut 22050.5 to 22050
            // unnoticed, hence this test first.
            if (!rate->is_number_integer()) r.fail(name + " must be a whole number");
            config.sample_rate =
                static_cast<int>(r.ranged(*rate, morse::limits::SAMPLE_RATE, name));
        }

    if (const auto* espeak = r.object(json, "espeak", "espeak"))
        if (const auto* voice = r.find(*espeak, "voice")) {
            // An empty name is an error and does not select the default; only an absent or null
            // one does.
            if (!voice->is_string() || voice->get<std::string>().empty())
                r.fail("espeak.voice must be a voice name");
            config.espeak_voice = voice->get<std::string>();
        }

    if (const auto* inference = r.object(json, "inference", "inference")) {
        if (const auto* v = r.find(*inference, "noise_scale"))
            config.noise_scale = r.real(*v, "inference.noise_scale");
        if (const auto* v = r.find(*inference, "length_scale"))
            config.length_scale = r.real(*v, "inference.length_scale");
        if (const auto* v = r.find(*inference, "noise_w"))
            config.noise_w = r.real(*v, "inference.noise_w");
        if (const auto* silence =
                r.object(*inference, "phoneme_silence", "inference.phoneme_silence"))
            for (const auto& [phoneme, seconds] : silence->items()) {
                const std::string name = "inference.phoneme_silence[" + base::quote(phoneme) + "]";
                if (phoneme.empty()) r.fail("inference.phoneme_silence has an empty phoneme");
                // Keys are decoded to code points, the same form as the keys of phoneme_id_map.
                config.phoneme_silence[base::to_u32(phoneme)] =
                    r.ranged(seconds, morse::limits::PHONEME_SILENCE, name);
            }
    }

    // A config that does not state its type is accepted as an espeak one.
    if (const auto* type = r.find(json, "phoneme_type")) {
        if (!type->is_string()) r.fail("phoneme_type must be a text");
        if (type->get<std::string>() != "espeak")
            r.fail("phoneme type " + base::quote(type->get<std::string>()) +
                   " is not supported (only \"espeak\")");
    }

    const auto* map = r.object(json, "phoneme_id_map", "phoneme_id_map");
    // The one required field, as no default could say which ids a voice's phonemes have.
    if (!map || map->empty()) r.fail("phoneme_id_map is missing or empty");
    for (const auto& [phoneme, ids] : map->items()) {
        const std::string name = "phoneme_id_map[" + base::quote(phoneme) + "]";
        if (phoneme.empty()) r.fail("phoneme_id_map has an empty phoneme");
        if (!ids.is_array() || ids.empty()) r.fail(name + " must be a list of ids");
        std::vector<int64_t> list;
        // A phoneme may have several ids, kept in the order listed. Zero is a valid id; the upper
        // bound is checked further down, against num_symbols.
        for (const auto& id : ids)
            list.push_back(r.whole(id, name, 0));
        config.phoneme_id_map.add(base::to_u32(phoneme), std::move(list));
    }

    // Older configs list each cluster as the phoneme it is ("aɪ"); Piper's
    // newest as the phonemes it merges (["a", "ɪ"]), joined here into that phoneme.
    if (const auto* clusters = r.find(json, "vowel_clusters")) {
        const std::string kinds =
            "vowel_clusters must be a list of phonemes or of lists of phonemes";
        if (!clusters->is_array()) r.fail(kinds);
        auto is_phoneme = [](const base::Json& v) {
            return v.is_string() && !v.get_ref<const std::string&>().empty();
        };
        // Each entry is judged by itself, so one list may mix both forms. "aɪ" and ["a", "ɪ"] give
        // the same text, and the set keeps it once.
        for (const auto& cluster : *clusters) {
            std::string merged;
            if (is_phoneme(cluster)) {
                merged = cluster.get<std::string>();
            } else if (cluster.is_array() && !cluster.empty()) {
                for (const auto& part : cluster) {
                    if (!is_phoneme(part)) r.fail(kinds);
                    merged += part.get_ref<const std::string&>();
                }
            } else {
                r.fail(kinds);
            }
            auto phoneme = base::to_u32(merged);
            // Keeps every cluster a key of the map, so its ids can be looked up like those of a
            // single code point. The message shows a list both as written and merged, since the
            // merged text is not in the config.
            if (!config.phoneme_id_map.ids.contains(phoneme))
                r.fail("vowel_clusters has " +
                       (cluster.is_string() ? base::quote(merged)
                                            : cluster.dump() + ", merged " + base::quote(merged)) +
                       ", which phoneme_id_map does not have");
            config.phoneme_id_map.add_cluster(std::move(phoneme));
        }
    }

    // The model knows ids below num_symbols only; an id beyond would fail inside it.
    if (const auto* n = r.find(json, "num_symbols")) {
        // Ids count from 0, so with num_symbols 256 the id 255 passes and 256 is refused.
        const int64_t symbols = r.whole(*n, "num_symbols", 1);
        for (const auto& [phoneme, ids] : config.phoneme_id_map.ids)
            for (const int64_t id : ids)
                if (id >= symbols)
                    r.fail("phoneme_id_map[" + base::quote(base::to_utf8(phoneme)) + "] has id " +
                           std::to_string(id) + ", not below num_symbols " +
                           std::to_string(symbols));
    }
    // hop_length, default_speaker_id, piper_version and the other keys of
    // newer configs say nothing the engine needs.

    if (const auto* n = r.find(json, "num_speakers"))
        config.num_speakers = static_cast<int>(
            std::min<int64_t>(r.whole(*n, "num_speakers", 1), std::numeric_limits<int>::max()));
    if (const auto* speakers = r.object(json, "speaker_id_map", "speaker_id_map"))
        for (const auto& [name, id] : speakers->items())
            config.speaker_id_map[name] =
                r.whole(id, "speaker_id_map[" + base::quote(name) + "]", 0);
    return config;
}

VoiceConfig read_voice_config(const std::filesystem::path& config_path) {
    std::error_code ec;
    // With the error code, a failed lookup gives false instead of throwing filesystem_error, so a
    // missing file, a folder and an unreachable path all end in the same IOError.
    if (!std::filesystem::is_regular_file(config_path, ec))
        throw base::IOError("voice config not found: " + base::display(config_path));
    // Messages carry the path here, whereas the download check passes the voice's file name
    // because its file still has a temporary one.
    return parse_voice_config(base::read_json(config_path), base::display(config_path));
}

}  // namespace voice
