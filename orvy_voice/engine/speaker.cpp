/*
 * Speaks short texts through a voice model and keeps the audio in a cache, so that a repeated text
 * costs no second run. prime() and prime_next() fill the cache ahead of time by speaking several
 * texts in one go and cutting the result at its silences; say() answers from the cache or
 * synthesises on demand. release() drops the audio but keeps its length, which said_length() can
 * still report. Primed texts are stored trimmed, while say() stores and finds a text exactly as
 * passed.
 */
#include "orvy_voice/engine/speaker.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "base/errors.h"
#include "base/text.h"
#include "orvy_voice/engine/resample.h"

namespace voice {

namespace {

// Counts the steps from space to non-space, so runs of spaces and spaces at either end add
// nothing: " a  b " has two words.
size_t word_count(const std::string& text) {
    size_t words = 0;
    bool in_word = false;
    for (char32_t c : base::to_u32(text)) {
        const bool space = base::is_space(c);
        if (!space && !in_word) ++words;
        in_word = !space;
    }
    return words;
}

// A trimmed text as the voice says it: with a full stop, unless it already
// ends in a sentence or clause mark. A stop after the text's own mark would
// add nothing, and ".." at the end would leave espeak-ng holding a stop.
std::string with_full_stop(const std::string& trimmed) {
    const bool punctuated =
        !trimmed.empty() && std::string_view(".!?,;:").find(trimmed.back()) != std::string::npos;
    return punctuated ? trimmed : trimmed + ".";
}

// prime(), stopping after `max_batches` batches.
void prime_batches(Speaker& speaker, std::span<const std::string> texts, int batch, double min_gap,
                   double floor, size_t max_batches) {
    if (batch < 1) throw base::ValueError("batch must be at least 1");
    const size_t size = static_cast<size_t>(batch);
    // Enough texts for the batches asked for; the rest would wait anyway.
    const size_t wanted = max_batches > SIZE_MAX / size ? SIZE_MAX : max_batches * size;
    std::vector<std::string> todo;
    std::unordered_set<std::string> listed;
    for (const auto& raw : texts) {
        if (todo.size() == wanted) break;
        std::string text = base::trim(raw);
        // Skipped texts do not count towards `wanted`, so the scan goes on past them to fill the
        // batch. Texts of more than three words are left to say().
        if (text.empty() || speaker._cache.contains(text) || word_count(text) > 3 ||
            listed.contains(text))
            continue;
        listed.insert(text);
        todo.push_back(std::move(text));
    }

    const auto say_alone = [&](const std::string& text) {
        speaker._cache.insert_or_assign(text,
                                        speaker._synth(with_full_stop(text), speaker.length_scale));
    };
    // Five texts in batches of two give 2, 2 and 1; the last one is said alone, as there is
    // nothing to split.
    for (size_t first = 0; first < todo.size(); first += size) {
        const size_t last = std::min(todo.size(), first + size);
        if (last - first == 1) {
            say_alone(todo[first]);
            continue;
        }
        std::string joined;
        for (size_t i = first; i < last; ++i) {
            if (i != first) joined += ' ';
            joined += with_full_stop(todo[i]);
        }
        // Each text ends in a mark, so the voice can pause between them; the split is asked for
        // exactly as many pieces as there are texts, and piece i - first belongs to text i.
        auto pieces = speaker._split_on_silence(speaker._synth(joined, speaker.length_scale),
                                                static_cast<int>(last - first), min_gap, floor);
        if (pieces) {
            for (size_t i = first; i < last; ++i)
                speaker._cache.insert_or_assign(todo[i], std::move((*pieces)[i - first]));
        } else {
            // Without a usable split, the joined audio is dropped and each text gets its own run.
            for (size_t i = first; i < last; ++i)
                say_alone(todo[i]);
        }
    }
}

}  // namespace

Speaker::Speaker(const std::filesystem::path& model_path, double rate, double volume,
                 int sample_rate, double min_secs)
    : Speaker(load_piper_voice(model_path), rate, volume, sample_rate, min_secs) {}

// The length scale is the inverse of the rate: a rate of 2 gives 0.5, half the duration. A rate of
// 0 means normal speed and avoids the division.
Speaker::Speaker(std::unique_ptr<VoiceModel> voice_model, double rate, double volume_,
                 int sample_rate_, double min_secs_)
    : voice(std::move(voice_model)),
      sample_rate(sample_rate_),
      min_secs(min_secs_),
      length_scale(rate == 0 ? 1.0 : 1.0 / rate),
      volume(volume_) {}

morse::Samples Speaker::_synth(const std::string& text, double scale) {
    const auto chunks = voice->synthesize(text, {.length_scale = scale, .volume = volume});
    if (chunks.empty()) return {};
    size_t total = 0;
    for (const auto& chunk : chunks)
        total += chunk.samples.size();
    morse::Samples audio;
    audio.reserve(total);
    for (const auto& chunk : chunks)
        audio.insert(audio.end(), chunk.samples.begin(), chunk.samples.end());
    // The last chunk's rate stands for all of them, since they are joined before the conversion; a
    // rate of 0 leaves the audio as it is.
    const int rate = chunks.back().sample_rate;
    if (rate != 0 && rate != sample_rate) return resample_linear(audio, rate, sample_rate);
    return audio;
}

void Speaker::prime(const std::vector<std::string>& texts, int batch, double min_gap,
                    double floor) {
    prime_batches(*this, texts, batch, min_gap, floor, SIZE_MAX);
}

// Speaks one batch at most, so a caller can repeat it with the same list: texts cached by an
// earlier call are passed over.
void Speaker::prime_next(std::span<const std::string> texts) {
    prime_batches(*this, texts, PRIME_BATCH, PRIME_MIN_GAP, PRIME_FLOOR, 1);
}

// The result refers to the cache entry, so it must not be used after release() of that text. Blank
// text gives a shared empty buffer and is not cached.
const morse::Samples& Speaker::say(const std::string& text) {
    static const morse::Samples kSilence;
    const std::string spoken_text = base::trim(text);
    if (spoken_text.empty()) return kSilence;
    if (auto hit = _cache.find(text); hit != _cache.end()) return hit->second;

    const std::string spoken = with_full_stop(spoken_text);
    morse::Samples audio = _synth(spoken, length_scale);

    const size_t words = word_count(spoken_text);
    // Speaks one or two words again, more slowly, until they last min_secs per word. With min_secs
    // 0.5, two words need 1.0 s: a result of 0.4 s asks for 2.5 times the scale and gets 2, while
    // 0.9 s asks for 1.11 and gets 1.25, so that each round makes a real difference.
    if (min_secs > 0 && words <= 2 && !audio.empty()) {
        const double target = min_secs * static_cast<double>(words);
        double scale = length_scale;
        for (int round = 0; round < 5; ++round) {
            const double secs = static_cast<double>(audio.size()) / sample_rate;
            if (secs >= target) break;
            // An empty result is as short as can be: grow by the most.
            const double factor = secs > 0 ? std::min(2.0, std::max(1.25, target / secs)) : 2.0;
            scale *= factor;
            // The audio of the last accepted scale is kept; from 1.0, doubling reaches 2, 4 and 8,
            // then stops.
            if (scale > 8.0) break;
            audio = _synth(spoken, scale);
        }
    }
    return _cache.insert_or_assign(text, std::move(audio)).first->second;
}

}  // namespace voice

namespace voice {

void Speaker::release(const std::string& text) {
    // Covers both ways a text may be stored. When the text is already trimmed, the second pass
    // finds nothing.
    for (const std::string& key : {text, base::trim(text)}) {
        if (const auto hit = _cache.find(key); hit != _cache.end()) {
            // The length must be read before the erase, which ends the entry.
            _released.insert_or_assign(key, hit->second.size());
            _cache.erase(hit);
        }
    }
}

// The cache comes first because a text said again after its release may still have an older length
// in _released.
std::optional<size_t> Speaker::said_length(const std::string& text) const {
    // As say() finds it: by the text exactly as passed.
    if (const auto hit = _cache.find(text); hit != _cache.end()) return hit->second.size();
    if (const auto hit = _released.find(text); hit != _released.end()) return hit->second;
    return std::nullopt;
}

}  // namespace voice
