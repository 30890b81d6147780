// A Piper voice's own settings: the "NAME.onnx.json" file beside "NAME.onnx".
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "base/json_file.h"
#include "orvy_voice/engine/phoneme_ids.h"

namespace voice {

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
// ValueError when a field has the wrong type or value, when "phoneme_type" is
// present and not "espeak", when "phoneme_id_map" is missing or empty, or
// when "vowel_clusters" lists a phoneme that the map does not have. Fields
// other than "phoneme_id_map" take the defaults above when absent.
VoiceConfig parse_voice_config(const base::Json& json, const std::string& what);

// Reads the config file; IOError when it is missing or unreadable, ValueError
// when it is malformed or not a config of a voice this engine can speak.
VoiceConfig read_voice_config(const std::filesystem::path& config_path);

}  // namespace voice
