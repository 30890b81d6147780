// A Piper voice's own settings: the "NAME.onnx.json" file beside "NAME.onnx".
// Read by the engine, and by the downloader to judge a voice before it
// replaces an installed one, so it lives here where both can call it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/json_file.h"

namespace voice {

// A voice's "phoneme_id_map" (a phoneme to its ids) and "vowel_clusters".
// A phoneme is one code point, or a cluster of several that the voice was
// trained to hear as one. Newer voices carry cluster keys such as "aɪ" in
// their map whether or not they were trained on them; only the clusters the
// config lists are used.
struct PhonemeIdMap {
    std::unordered_map<std::u32string, std::vector<int64_t>> ids;
    std::unordered_set<std::u32string> clusters;
    size_t longest_cluster = 0;  // in code points

    void add(std::u32string phoneme, std::vector<int64_t> phoneme_ids);
    void add_cluster(std::u32string cluster);
};

// A voice's "inference.phoneme_silence": seconds of silence after a phoneme
// (a code point, or one of the map's clusters).
using PhonemeSilence = std::map<std::u32string, double>;

struct VoiceConfig {
    int sample_rate = 22050;             // audio.sample_rate
    std::string espeak_voice = "en-us";  // espeak.voice
    float noise_scale = 0.667f;          // inference.*: the model's defaults
    float length_scale = 1.0f;
    float noise_w = 0.8f;
    PhonemeSilence phoneme_silence;  // inference.phoneme_silence
    PhonemeIdMap phoneme_id_map;     // phoneme_id_map and vowel_clusters
    int num_speakers = 1;
    std::map<std::string, int64_t> speaker_id_map;
};

// The config file of the model at `model_path`: the same path with ".json" added.
std::filesystem::path voice_config_path(const std::filesystem::path& model_path);

// Reads a voice config from its parsed JSON; `what` names it in messages.
// "vowel_clusters" lists each cluster as its phoneme ("aɪ") or, as Piper's
// newest configs do, as the phonemes it merges (["a", "ɪ"], joined in order).
// ValueError when a field has the wrong type or value (the sample rate and
// the phoneme silences outside their ranges in morse_render/limits.h), when
// "phoneme_type" is present and not "espeak", when "phoneme_id_map" is
// missing or empty or holds an id not below "num_symbols", or when a cluster
// of "vowel_clusters" is not in the map. Fields other than "phoneme_id_map"
// take the defaults above when absent; other keys of newer configs
// ("hop_length", "default_speaker_id", "piper_version", ...) are ignored.
VoiceConfig parse_voice_config(const base::Json& json, const std::string& what);

// Reads the config file; IOError when it is missing or unreadable, ValueError
// when it is malformed or not a config of a voice this engine can speak.
VoiceConfig read_voice_config(const std::filesystem::path& config_path);

}  // namespace voice
