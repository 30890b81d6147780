// Preset values as the club writes them: numbers as texts, flags as "Yes".
#include <charconv>
#include <cmath>

#include "base/text.h"
#include "orvy_voice/spoken/presets.h"

namespace voice {

namespace {

// Decimal notation only: [sign] digits [. digits] [e [sign] digits], with at
// least one digit before the exponent.
bool is_decimal(std::string_view s) {
    size_t i = 0, digits = 0;
    auto run = [&] {
        size_t n = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++n;
        return n;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    digits += run();
    if (i < s.size() && s[i] == '.') ++i, digits += run();
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (run() == 0) return false;
    }
    return i == s.size();
}

// Independent of the locale, which the desktop application sets.
std::optional<double> parse_decimal(const std::string& text) {
    std::string_view s = text;
    if (!is_decimal(s)) return std::nullopt;
    if (s.front() == '+') s.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

double _num(const lessons::Value& v, double fallback) {
    if (!v) return fallback;
    if (v->is_number()) return v->get<double>();
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    if (v->is_string())
        return parse_decimal(base::trim(v->get_ref<const std::string&>())).value_or(fallback);
    return fallback;
}

bool _bool(const lessons::Value& v) {
    if (!v) return false;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number_integer()) return v->dump() == "1";
    if (!v->is_string()) return false;  // null, a fraction, a list or an object
    const std::string text = base::lower(base::trim(v->get_ref<const std::string&>()));
    return text == "true" || text == "1" || text == "yes";
}

}  // namespace voice
