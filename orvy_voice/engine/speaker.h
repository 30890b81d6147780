// Short spoken texts, the answers of a lesson's cards, as sample buffers at one
// rate, each synthesized once and kept in a cache keyed by the text.
//
//   voice::Speaker speaker("voices/en_US-lessac-high.onnx", /*rate=*/1.0);
//   speaker.prime({"K", "R", "S"});          // one engine call, cut at the pauses
//   const morse::Samples& k = speaker.say("K");
//
// A very short text said on its own comes out shorter than inside a longer
// utterance. prime() therefore says up to six short texts as one utterance and
// cuts it apart at the pauses; say() can stretch a one- or two-word text to a
// minimum length per word (min_secs).
//
// A Speaker is not safe for concurrent use.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "morse_render/audio.h"
#include "orvy_voice/engine/voice_model.h"

namespace voice {

class Speaker {
  public:
    // prime()'s batches: texts said as one utterance, and the pauses that cut it.
    static constexpr int PRIME_BATCH = 6;
    static constexpr double PRIME_MIN_GAP = 0.1;  // seconds
    static constexpr double PRIME_FLOOR = 0.02;   // of the peak
    std::unique_ptr<VoiceModel> voice;            // the loaded voice model
    int sample_rate;      // the rate of every buffer that leaves the Speaker
    double min_secs;      // per-word target of the short-utterance stretch; 0 = off
    double length_scale;  // 1 / rate, or 1.0 when the rate is 0
    double volume;        // the engine's output volume
    // Every result of prime() and say(), keyed by text, until release().
    // say() hands out references into it.
    std::unordered_map<std::string, morse::Samples> _cache;
    // The lengths of the released answers, in samples.
    std::unordered_map<std::string, size_t> _released;

    // Loads the Piper voice at `model_path` at once. Fails as
    // load_piper_voice(): base::MissingComponent when the speech engine is not
    // available, the engine's error when the model cannot be loaded.
    explicit Speaker(const std::filesystem::path& model_path, double rate = 1.0,
                     double volume = 1.0, int sample_rate = morse::SAMPLE_RATE,
                     double min_secs = 0.0);
    // Speaks with a voice model that is already loaded (or a stand-in).
    explicit Speaker(std::unique_ptr<VoiceModel> voice, double rate = 1.0, double volume = 1.0,
                     int sample_rate = morse::SAMPLE_RATE, double min_secs = 0.0);

    // The engine's audio of `text` at `length_scale` and this Speaker's volume,
    // chunks joined and resampled linearly to sample_rate when the voice speaks
    // at another rate. Empty when the engine gives no chunk. Engine errors pass.
    morse::Samples _synth(const std::string& text, double length_scale);

    // Caches the texts of at most 3 words that are not cached yet, each said
    // once and as say() says it (with "." unless it ends in one of ".!?,;:"):
    // in batches of `batch` texts joined as "A. B? C." and cut apart at the
    // pauses, or one by one when a batch does not cut cleanly. Never
    // stretches. ValueError when `batch` is below 1; engine errors pass.
    void prime(const std::vector<std::string>& texts, int batch = PRIME_BATCH,
               double min_gap = PRIME_MIN_GAP, double floor = PRIME_FLOOR);
    // The first batch that prime(texts) would say, and no more. A lesson
    // primed this way card by card, whenever a card's text is not cached yet,
    // gets the very batches (and so the same audio) as one primed whole
    // beforehand, with the work spread over its cards.
    void prime_next(std::span<const std::string> texts);

    // `audio` cut at the middles of its `expected` - 1 longest inner pauses
    // (quiet runs of at least min_gap seconds below peak x floor that touch
    // neither end), or nothing when it cannot be cut cleanly into `expected`
    // pieces of at least 50 ms each.
    std::optional<std::vector<morse::Samples>> _split_on_silence(const morse::Samples& audio,
                                                                 int expected, double min_gap = 0.1,
                                                                 double floor = 0.02) const;

    // The audio of `text`: empty for a blank text (not cached), else the cached
    // buffer for the text exactly as passed, else the text trimmed, with "."
    // added unless it ends in one of ".!?,;:", synthesized (and stretched when
    // min_secs > 0 and it has at most 2 words) and cached. The reference stays
    // valid for the Speaker's life; engine errors pass.
    const morse::Samples& say(const std::string& text);

    // Lets the audio of `text` go (as passed and trimmed, as say() and
    // prime() keep it), keeping its length: a lesson releases each answer
    // after its last card, so the cache holds only what is still to come.
    // References to it from say() become invalid.
    void release(const std::string& text);
    // The length of what say(text) gives, when it was said (and perhaps
    // released); none when it was not.
    std::optional<size_t> said_length(const std::string& text) const;
};

}  // namespace voice
