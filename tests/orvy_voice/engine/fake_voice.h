// Stand-ins for the speech engine: a scripted fake that records every call,
// and a wrapper that counts the calls made to a real voice.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "orvy_voice/engine/voice_model.h"

namespace voice_testing {

struct Call {
    std::string text;
    double length_scale;
    double volume;
};

// One chunk at `rate`: for every sentence of the text (a piece ending in
// ".", "!" or "?"), 0.2 s of a steady level then 0.2 s of silence, so that a
// primed batch cuts cleanly at the pauses.
inline std::vector<voice::AudioChunk> sentence_blocks(const std::string& text, int rate = 22050) {
    voice::AudioChunk chunk;
    chunk.sample_rate = rate;
    const auto block = static_cast<size_t>(0.2 * rate);
    for (char c : text)
        if (c == '.' || c == '!' || c == '?') {
            chunk.samples.insert(chunk.samples.end(), block, 0.5f);
            chunk.samples.insert(chunk.samples.end(), block, 0.0f);
        }
    return {chunk};
}

class FakeVoice : public voice::VoiceModel {
  public:
    using Respond =
        std::function<std::vector<voice::AudioChunk>(const std::string& text, double scale)>;

    std::vector<Call> calls;
    Respond respond = [](const std::string& text, double) { return sentence_blocks(text); };

    std::vector<voice::AudioChunk> synthesize(const std::string& text,
                                              const voice::SynthesisConfig& config) override {
        calls.push_back({text, config.length_scale, config.volume});
        return respond(text, config.length_scale);
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            out.push_back(c.text);
        return out;
    }
    std::vector<double> scales() const {
        std::vector<double> out;
        for (const auto& c : calls)
            out.push_back(c.length_scale);
        return out;
    }
};

// Makes a FakeVoice for a Speaker and keeps a reference to it: the Speaker
// owns the voice, the test reads its calls.
inline std::pair<std::unique_ptr<FakeVoice>, FakeVoice*> make_fake() {
    auto fake = std::make_unique<FakeVoice>();
    FakeVoice* view = fake.get();
    return {std::move(fake), view};
}

class CountingVoice : public voice::VoiceModel {
  public:
    explicit CountingVoice(std::unique_ptr<voice::VoiceModel> inner) : inner_(std::move(inner)) {}
    std::vector<std::string> texts;

    std::vector<voice::AudioChunk> synthesize(const std::string& text,
                                              const voice::SynthesisConfig& config) override {
        texts.push_back(text);
        return inner_->synthesize(text, config);
    }

  private:
    std::unique_ptr<voice::VoiceModel> inner_;
};

}  // namespace voice_testing
