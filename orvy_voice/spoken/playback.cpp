// Playback settings and the overlay of a preset on a lesson's settings.
#include <algorithm>
#include <climits>
#include <cmath>

#include "base/format.h"
#include "orvy_lessons/json_truth.h"
#include "orvy_voice/spoken/presets.h"

namespace voice {

namespace {

lessons::Value value(const Preset& preset, const char* key) {
    const auto it = preset.find(key);
    if (it == preset.end()) return std::nullopt;
    return it->second;
}

// Truncated toward zero; sizes and repeat counts far beyond any lesson's
// are held at the ends of the int range rather than overflowing.
int whole(double x) {
    return static_cast<int>(std::trunc(std::clamp(x, double{INT_MIN}, double{INT_MAX})));
}

std::string text_form(const base::Json& v) {
    if (!lessons::truthy(v)) return "";
    return v.is_string() ? v.get<std::string>() : v.dump();
}

}  // namespace

long long Playback::plays() const {
    return repeats == 0 ? 1 : static_cast<long long>(repeats) + 1;
}

std::string Playback::describe() const {
    return std::string("speakFirst=") + (speak_first ? "True" : "False") +
           " plays=" + std::to_string(plays()) + " spacing=" + base::fmt_g(repeat_spacing) +
           "ws think=" + base::fmt_g(thinking_time) +
           "s after=" + base::fmt_g(after_thinking_time) + "s " +
           (voice_spelling ? "spelling" : "words");
}

void apply_preset(const Preset& preset, lessons::Settings& settings, Playback& playback) {
    auto has = [&](const char* key) { return preset.count(key) != 0; };
    if (has("wpm")) settings.wpm = _num(value(preset, "wpm"), settings.wpm);
    if (has("fwpm")) settings.fwpm = _num(value(preset, "fwpm"), settings.fwpm);
    if (has("xtraWordSpaceDits"))
        settings.xtra_word_space_dits = _num(value(preset, "xtraWordSpaceDits"), 1);
    if (has("preSpace")) settings.pre_space = _num(value(preset, "preSpace"), settings.pre_space);
    if (has("ifStickySets")) settings.if_sticky_sets = _bool(value(preset, "ifStickySets"));
    if (has("stickySets")) settings.sticky_sets = text_form(preset.at("stickySets"));
    if (has("overrideSize")) {
        settings.if_override_min_max = _bool(value(preset, "overrideSize"));
        settings.override_min = whole(_num(value(preset, "overrideSizeMin"), 1));
        settings.override_max = whole(_num(value(preset, "overrideSizeMax"), 1));
    }
    if (has("voiceEnabled")) playback.voice_enabled = _bool(value(preset, "voiceEnabled"));
    if (has("voiceSpelling")) playback.voice_spelling = _bool(value(preset, "voiceSpelling"));
    if (has("speakFirst")) playback.speak_first = _bool(value(preset, "speakFirst"));
    if (has("voiceThinkingTime")) playback.thinking_time = _num(value(preset, "voiceThinkingTime"));
    if (has("voiceAfterThinkingTime"))
        playback.after_thinking_time = _num(value(preset, "voiceAfterThinkingTime"));
    if (has("cardSpace")) playback.card_space = _num(value(preset, "cardSpace"));
    // Both set the repeat count; "numberOfRepeats" wins when a preset has both.
    if (has("speakFirstRepeats"))
        playback.repeats = whole(_num(value(preset, "speakFirstRepeats")));
    if (has("numberOfRepeats")) playback.repeats = whole(_num(value(preset, "numberOfRepeats")));
    if (has("speakFirstAdditionalWordspaces"))
        playback.repeat_spacing = _num(value(preset, "speakFirstAdditionalWordspaces"));
}

}  // namespace voice
