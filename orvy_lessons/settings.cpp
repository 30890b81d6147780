/*
 * Turns named option values into typed lesson settings and derives the Morse timing from them.
 * set() matches the name against a list of fields and converts the value to that field's type
 * before assigning, so a value of the wrong type throws and leaves the field as it was. The timing
 * is worked out anew on each call, so a changed speed shows in the next one.
 */
#include "orvy_lessons/settings.h"

#include <algorithm>

#include "base/text.h"

namespace lessons {

namespace {

template <class T>
T as(const std::string& name, const Settings::Value& value);

// A whole number is widened to double. A bool matches neither alternative and throws.
template <>
double as<double>(const std::string& name, const Settings::Value& value) {
    if (const auto* d = std::get_if<double>(&value)) return *d;
    if (const auto* i = std::get_if<long long>(&value)) return static_cast<double>(*i);
    throw base::ValueError("setting " + base::quote(name) + " takes a number");
}

// A double is refused even when it has no fraction, such as 3.0.
template <>
long long as<long long>(const std::string& name, const Settings::Value& value) {
    if (const auto* i = std::get_if<long long>(&value)) return *i;
    throw base::ValueError("setting " + base::quote(name) + " takes a whole number");
}

template <>
bool as<bool>(const std::string& name, const Settings::Value& value) {
    if (const auto* b = std::get_if<bool>(&value)) return *b;
    throw base::ValueError("setting " + base::quote(name) + " takes true or false");
}

template <>
std::string as<std::string>(const std::string& name, const Settings::Value& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    throw base::ValueError("setting " + base::quote(name) + " takes a text");
}

}  // namespace

Settings::Settings(const std::vector<std::pair<std::string, Value>>& overrides) {
    for (const auto& [name, value] : overrides)
        set(name, value);
}

void Settings::set(const std::string& name, const Value& value) {
// The field's name serves both as the text compared and as the member assigned, and decltype
// selects the matching as<>(). A field can be set by name only if it is listed below.
#define ORVY_SETTING(field)                       \
    if (name == #field) {                         \
        field = as<decltype(field)>(name, value); \
        return;                                   \
    }
    ORVY_SETTING(wpm)
    ORVY_SETTING(fwpm)
    ORVY_SETTING(dit_frequency)
    ORVY_SETTING(dah_frequency)
    ORVY_SETTING(pre_space)
    ORVY_SETTING(xtra_word_space_dits)
    ORVY_SETTING(randomize)
    ORVY_SETTING(if_sticky_sets)
    ORVY_SETTING(sticky_sets)
    ORVY_SETTING(if_override_time)
    ORVY_SETTING(override_mins)
    ORVY_SETTING(if_override_min_max)
    ORVY_SETTING(override_min)
    ORVY_SETTING(override_max)
#undef ORVY_SETTING
    throw UnknownSetting("unknown setting " + base::quote(name));
}

double Settings::effective_wpm() const {
    return std::min(fwpm, wpm);
}

morse::Timing Settings::timing() const {
    const double effective = effective_wpm();
    morse::Timing t(wpm, effective);
    if (effective == 0) throw base::ValueError("fwpm must not be zero");
    // The extra space is counted in dits of the speed the listener hears.
    t.word_gap += xtra_word_space_dits * morse::Timing::unit_at(effective);
    return t;
}

double Settings::word_gap() const {
    return timing().word_gap;
}

void apply_size_options(Settings& settings, std::optional<long long> min_size,
                        std::optional<long long> max_size) {
    if (!min_size && !max_size) return;
    // A missing or zero size is replaced by the other option: min 4 alone gives 4 and 4, min 0
    // with max 5 gives 5 and 5. Min 0 alone leaves lo empty and is refused below, before any
    // setting changes.
    const auto lo = min_size && *min_size != 0 ? min_size : max_size;
    const auto hi = max_size && *max_size != 0 ? max_size : min_size;
    if (!lo || !hi) throw base::ValueError("a group size of 0 needs the other size option as well");
    settings.if_override_min_max = true;
    settings.override_min = *lo;
    settings.override_max = *hi;
}

}  // namespace lessons
