// The speech engine as the Speaker sees it: a loaded voice that turns a text
// into audio chunks. The Piper engine is one implementation; unit tests put a
// fake in its place.
//
//   auto voice = voice::load_piper_voice("voices/en_US-lessac-high.onnx");
//   for (const auto& chunk : voice->synthesize("K.", {.length_scale = 1.0, .volume = 1.0}))
//       use(chunk.samples, chunk.sample_rate);
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace voice {

// One piece of synthesized audio: mono samples in [-1, 1] and their rate in Hz.
struct AudioChunk {
    std::vector<float> samples;
    int sample_rate = 0;
};

// How to say a text: the length scale (larger is slower speech) and the
// output volume (a linear gain applied after peak normalisation).
struct SynthesisConfig {
    double length_scale = 1.0;
    double volume = 1.0;
};

class VoiceModel {
  public:
    virtual ~VoiceModel() = default;
    // The text's audio, one chunk per sentence, in order; no chunks when the
    // text has nothing to say. Engine failures are thrown as they come.
    virtual std::vector<AudioChunk> synthesize(const std::string& text,
                                               const SynthesisConfig& config) = 0;
};

// Loads a Piper voice: the model at `model_path` ("NAME.onnx") and its config
// beside it ("NAME.onnx.json"). Fails with base::MissingComponent when this
// build has no speech engine or espeak-ng's data cannot be found; IOError when
// a file is missing or unreadable; ValueError when the files are not a voice
// this engine can speak; RuntimeError for any other failure of ONNX Runtime.
std::unique_ptr<VoiceModel> load_piper_voice(const std::filesystem::path& model_path);

}  // namespace voice
