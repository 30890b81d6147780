// A Piper voice model loaded into ONNX Runtime: ids in, samples out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace voice {

class OnnxVoiceSession {
  public:
    // Loads the model once. Its inference uses two threads (the machine's
    // two cores). IOError when the file is missing; ValueError when the model
    // lacks the inputs "input", "input_lengths" and "scales" or the output
    // "output"; RuntimeError when ONNX Runtime cannot load it.
    explicit OnnxVoiceSession(const std::filesystem::path& model_path);
    ~OnnxVoiceSession();
    OnnxVoiceSession(const OnnxVoiceSession&) = delete;
    OnnxVoiceSession& operator=(const OnnxVoiceSession&) = delete;

    // True when the model takes a speaker id ("sid"): voices of several speakers.
    bool takes_speaker_id() const;

    // One model run: the samples of the output's last dimension. `speaker_id`
    // is used only when the model takes one. RuntimeError when the run fails.
    std::vector<float> infer(const std::vector<int64_t>& ids, float noise_scale, float length_scale,
                             float noise_w, int64_t speaker_id = 0);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace voice
