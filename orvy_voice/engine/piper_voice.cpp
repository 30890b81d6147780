#include "orvy_voice/engine/piper_voice.h"

#include "base/errors.h"
#include "base/files.h"
#include "orvy_voice/download/engine_status.h"
#include "orvy_voice/engine/onnx_session.h"
#include "orvy_voice/engine/phoneme_ids.h"
#include "orvy_voice/engine/phonemize.h"

namespace voice {

PiperVoice::PiperVoice(const std::filesystem::path& model_path) {
    if (!speech_engine_available())
        throw base::MissingComponent(
            "the Piper speech engine is not available: espeak-ng's data was not found");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(model_path, ec))
        throw base::IOError("voice model not found: " + base::display(model_path));
    config_ = read_voice_config(voice_config_path(model_path));
    check_espeak_voice(config_.espeak_voice);
    session_ = std::make_unique<OnnxVoiceSession>(model_path);
}

PiperVoice::~PiperVoice() = default;

std::vector<std::vector<int64_t>> PiperVoice::sentence_ids(const std::string& text) const {
    std::vector<std::vector<int64_t>> out;
    for (const auto& phonemes : phonemize(text, config_.espeak_voice))
        out.push_back(phoneme_ids(phonemes, config_.phoneme_id_map));
    return out;
}

std::vector<AudioChunk> PiperVoice::synthesize(const std::string& text,
                                               const SynthesisConfig& synthesis) {
    std::vector<AudioChunk> chunks;
    for (const auto& ids : sentence_ids(text)) {
        AudioChunk chunk;
        chunk.samples = session_->infer(
            ids, config_.noise_scale, static_cast<float>(synthesis.length_scale), config_.noise_w);
        chunk.sample_rate = config_.sample_rate;
        normalise_chunk(chunk.samples, synthesis.volume);
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

std::unique_ptr<VoiceModel> load_piper_voice(const std::filesystem::path& model_path) {
    return std::make_unique<PiperVoice>(model_path);
}

}  // namespace voice
