// Playback settings and the overlay of a preset on a lesson's settings.
#include <cmath>

#include "base/format.h"
#include "base/range.h"
#include "base/text.h"
#include "morse_render/limits.h"
#include "orvy_lessons/json_truth.h"
#include "orvy_voice/spoken/presets.h"

namespace voice {

namespace {

// Tells a missing key (nullopt) from one that is present with a JSON null, which comes back as a
// value.
lessons::Value value(const Preset& preset, const char* key) {
    const auto it = preset.find(key);
    if (it == preset.end()) return std::nullopt;
    return it->second;
}

// The preset's number under `key` (as _num() reads it), refused unless it is
// within `range`: values from the club's files are checked here, where they
// come in.
double number(const Preset& preset, const char* key, double fallback, const base::Range& range,
              const std::string& source) {
    // The fallback passes through the same range check as a number from the file.
    return base::checked(_num(value(preset, key), fallback), range,
                         source + ", key " + base::quote(key));
}

// Truncated toward zero; the range check has bounded it already.
int whole(double x) {
    return static_cast<int>(std::trunc(x));
}

// Text stays as it is and other values become their JSON text, so the number 12 gives "12";
// whatever truthy() rejects gives an empty text.
std::string text_form(const base::Json& v) {
    if (!lessons::truthy(v)) return "";
    return v.is_string() ? v.get<std::string>() : v.dump();
}

}  // namespace

long long Playback::plays() const {
    // `repeats` counts the plays after the first: 0 gives 1, 2 gives 3. Widening before the
    // addition keeps the largest int from overflowing.
    return repeats == 0 ? 1 : static_cast<long long>(repeats) + 1;
}

// Shows plays() rather than the stored repeat count, so repeats of 2 read "plays=3". voice_enabled
// and card_space are not part of the text.
std::string Playback::describe() const {
    return std::string("speakFirst=") + (speak_first ? "True" : "False") +
           " plays=" + std::to_string(plays()) + " spacing=" + base::fmt_g(repeat_spacing) +
           "ws think=" + base::fmt_g(thinking_time) +
           "s after=" + base::fmt_g(after_thinking_time) + "s " +
           (voice_spelling ? "spelling" : "words");
}

// Changes only what the preset has a key for; the rest keeps the caller's values, which is how a
// preset lies over defaults. Values are stored key by key, so when one is refused, those before it
// have already been applied.
void apply_preset(const Preset& preset, lessons::Settings& settings, Playback& playback,
                  const std::string& source) {
    namespace limits = morse::limits;
    // A key holding null counts as present, so its setting is still assigned.
    auto has = [&](const char* key) { return preset.count(key) != 0; };
    auto num = [&](const char* key, double fallback, const base::Range& range) {
        return number(preset, key, fallback, range, source);
    };
    // For the speeds and preSpace the fallback is the value already set; the other numbers fall
    // back to a fixed 0 or 1, whatever was set before.
    if (has("wpm")) settings.wpm = num("wpm", settings.wpm, limits::SPEED);
    if (has("fwpm")) settings.fwpm = num("fwpm", settings.fwpm, limits::SPEED);
    if (has("xtraWordSpaceDits"))
        settings.xtra_word_space_dits = num("xtraWordSpaceDits", 1, limits::EXTRA_WORD_SPACE);
    if (has("preSpace")) settings.pre_space = num("preSpace", settings.pre_space, limits::PAUSE);
    if (has("ifStickySets")) settings.if_sticky_sets = _bool(value(preset, "ifStickySets"));
    if (has("stickySets")) settings.sticky_sets = text_form(preset.at("stickySets"));
    // The two sizes are read only along with "overrideSize", and then even if it is false: a size
    // out of range is refused all the same, and a missing one becomes 1.
    if (has("overrideSize")) {
        settings.if_override_min_max = _bool(value(preset, "overrideSize"));
        settings.override_min = whole(num("overrideSizeMin", 1, limits::GROUP_SIZE));
        settings.override_max = whole(num("overrideSizeMax", 1, limits::GROUP_SIZE));
    }
    if (has("voiceEnabled")) playback.voice_enabled = _bool(value(preset, "voiceEnabled"));
    if (has("voiceSpelling")) playback.voice_spelling = _bool(value(preset, "voiceSpelling"));
    if (has("speakFirst")) playback.speak_first = _bool(value(preset, "speakFirst"));
    if (has("voiceThinkingTime"))
        playback.thinking_time = num("voiceThinkingTime", 0, limits::PAUSE);
    if (has("voiceAfterThinkingTime"))
        playback.after_thinking_time = num("voiceAfterThinkingTime", 0, limits::PAUSE);
    if (has("cardSpace")) playback.card_space = num("cardSpace", 0, limits::PAUSE);
    // Both set the repeat count; "numberOfRepeats" wins when a preset has both.
    if (has("speakFirstRepeats"))
        playback.repeats = whole(num("speakFirstRepeats", 0, limits::REPEATS));
    // With speakFirstRepeats 3 and numberOfRepeats 0 the result is 0, a single play. Both must
    // still be within range.
    if (has("numberOfRepeats"))
        playback.repeats = whole(num("numberOfRepeats", 0, limits::REPEATS));
    if (has("speakFirstAdditionalWordspaces"))
        playback.repeat_spacing = num("speakFirstAdditionalWordspaces", 0, limits::REPEAT_SPACING);
}

}  // namespace voice
