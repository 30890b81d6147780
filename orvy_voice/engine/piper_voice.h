// The Piper voice engine: espeak-ng phonemes, the voice's id map, the model on
// ONNX Runtime, one model run per sentence.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "orvy_voice/download/voice_config.h"
#include "orvy_voice/engine/voice_model.h"

namespace voice {

class OnnxVoiceSession;

class PiperVoice : public VoiceModel {
  public:
    // Loads "NAME.onnx" and "NAME.onnx.json"; fails as load_piper_voice().
    explicit PiperVoice(const std::filesystem::path& model_path);
    ~PiperVoice() override;

    const VoiceConfig& config() const { return config_; }

    // The model input of each sentence of `text`.
    std::vector<std::vector<int64_t>> sentence_ids(const std::string& text) const;

    // One chunk per sentence at the voice's sample rate, each normalised to
    // its peak and scaled by the volume (normalise_chunk).
    std::vector<AudioChunk> synthesize(const std::string& text,
                                       const SynthesisConfig& config) override;

  private:
    VoiceConfig config_;
    std::unique_ptr<OnnxVoiceSession> session_;
};

// Scales `samples` so that the largest magnitude becomes `volume`, clipped to
// [-1, 1]; all zeros when the peak is below 1e-8.
void normalise_chunk(std::vector<float>& samples, double volume);

}  // namespace voice
