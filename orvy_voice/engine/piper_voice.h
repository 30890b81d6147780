// The Piper voice engine: espeak-ng phonemes, the voice's id map, the model on
// ONNX Runtime, one model run per sentence (or per piece of one, where the
// voice asks for silence after a phoneme).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "orvy_voice/download/voice_config.h"
#include "orvy_voice/engine/phoneme_ids.h"
#include "orvy_voice/engine/voice_model.h"

namespace voice {

class OnnxVoiceSession;

class PiperVoice : public VoiceModel {
  public:
    // Loads "NAME.onnx" and "NAME.onnx.json"; fails as load_piper_voice().
    explicit PiperVoice(const std::filesystem::path& model_path);
    ~PiperVoice() override;

    const VoiceConfig& config() const { return config_; }

    // One chunk per sentence at the voice's sample rate: the audio of each of
    // its model runs, normalised to its peak and scaled by the volume
    // (normalise_chunk), followed by the run's silence.
    std::vector<AudioChunk> synthesize(const std::string& text,
                                       const SynthesisConfig& config) override;

  private:
    VoiceConfig config_;
    std::unique_ptr<OnnxVoiceSession> session_;
};

// The model runs of each sentence of `text` for a voice of `config`: the
// phonemes of phonemize() in the voice's espeak-ng voice, cut by
// sentence_phrases(). Fails as phonemize().
std::vector<std::vector<Phrase>> text_phrases(const std::string& text, const VoiceConfig& config);

// Scales `samples` so that the largest magnitude becomes `volume`, clipped to
// [-1, 1]; all zeros when the peak is below 1e-8.
void normalise_chunk(std::vector<float>& samples, double volume);

}  // namespace voice
