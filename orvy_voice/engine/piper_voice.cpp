/*
 * Joins the engine's steps: text becomes phonemes by sentence, these become phrases of ids, and
 * each phrase is one model run whose samples are added to its sentence's chunk. Construction
 * settles the configuration, the espeak-ng voice and the session, so synthesize() only reads them.
 */
#include "orvy_voice/engine/piper_voice.h"

#include "base/errors.h"
#include "base/files.h"
#include "morse_render/audio.h"
#include "orvy_voice/download/engine_status.h"
#include "orvy_voice/engine/onnx_session.h"
#include "orvy_voice/engine/phoneme_ids.h"
#include "orvy_voice/engine/phonemize.h"

namespace voice {

PiperVoice::PiperVoice(const std::filesystem::path& model_path) {
    if (!speech_engine_available())
        throw base::MissingComponent(
            "the Piper speech engine is not available: espeak-ng's data was not found");
    base::check_regular_input(model_path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(model_path, ec))
        throw base::IOError("voice model not found: " + base::display(model_path));
    config_ = read_voice_config(voice_config_path(model_path));
    // Makes an unknown espeak-ng voice fail here, before the model is loaded, and not at the first
    // sentence.
    check_espeak_voice(config_.espeak_voice);
    session_ = std::make_unique<OnnxVoiceSession>(model_path);
}

// Defined here because the header only declares OnnxVoiceSession, and deleting it needs the
// complete type.
PiperVoice::~PiperVoice() = default;

std::vector<std::vector<Phrase>> text_phrases(const std::string& text, const VoiceConfig& config) {
    std::vector<std::vector<Phrase>> out;
    for (const auto& phonemes : phonemize(text, config.espeak_voice))
        out.push_back(sentence_phrases(phonemes, config.phoneme_id_map, config.phoneme_silence));
    return out;
}

std::vector<AudioChunk> PiperVoice::synthesize(const std::string& text,
                                               const SynthesisConfig& synthesis) {
    std::vector<AudioChunk> chunks;
    for (const auto& sentence : text_phrases(text, config_)) {
        AudioChunk chunk;
        chunk.sample_rate = config_.sample_rate;
        for (const auto& phrase : sentence) {
            // No speaker id is passed, so a voice of several speakers uses speaker 0.
            auto samples =
                session_->infer(phrase.ids, config_.noise_scale,
                                static_cast<float>(synthesis.length_scale), config_.noise_w);
            // Done for each run before it is appended, so a loud phrase does not turn down the
            // quieter ones of the same sentence.
            normalise_chunk(samples, synthesis.volume);
            chunk.samples.insert(chunk.samples.end(), samples.begin(), samples.end());
            // resize() fills the new places with zeros, which are the pause: 0.2 s at 22050 Hz
            // adds about 4410 samples.
            chunk.samples.resize(chunk.samples.size() + static_cast<size_t>(morse::sample_count(
                                                            phrase.silence, config_.sample_rate)));
        }
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

std::unique_ptr<VoiceModel> load_piper_voice(const std::filesystem::path& model_path) {
    return std::make_unique<PiperVoice>(model_path);
}

}  // namespace voice
