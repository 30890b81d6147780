// Band conditions in the JSON of the settings file, jobs and preset files.
#include <algorithm>
#include <array>

#include "base/errors.h"
#include "base/format.h"
#include "base/text.h"
#include "morse_render/conditions.h"

namespace morse {

namespace {

// These lists are both what is accepted and what the error message offers, in this order. A new
// field needs its key here as well as in to_json() and conditions_from_json(), or files holding it
// are refused.
constexpr std::array<std::string_view, 6> kKeys = {"snr",        "crackles", "qsb_depth",
                                                   "qsb_period", "qrm",      "pitch_range"};
constexpr std::array<std::string_view, 3> kStationKeys = {"offset", "level", "wpm"};
// A value from outside, at most this many characters of it in a message.
constexpr size_t kShownCharacters = 40;

template <size_t N>
void refuse_unknown_keys(const base::Json& object, const std::array<std::string_view, N>& keys,
                         const std::string& source, const char* what) {
    if (!object.is_object()) throw base::ValueError(source + ": " + what + " must be an object");
    // A misspelt key stops the reading here; ignored, it would leave its setting at the default
    // without a word.
    for (const auto& item : object.items()) {
        if (std::find(keys.begin(), keys.end(), item.key()) != keys.end()) continue;
        std::string known;
        for (const auto key : keys)
            known += (known.empty() ? "" : ", ") + std::string(key);
        throw base::ValueError(source + ": unknown " + what + " key " + base::quote(item.key()) +
                               " (" + known + ")");
    }
}

// The value is shown as JSON, so a string keeps its quotes and "10" can be told from the number
// 10.
std::string shown(const base::Json& value) {
    std::string text = value.dump();
    const std::u32string wide = base::to_u32(text);
    if (wide.size() > kShownCharacters)
        text = base::to_utf8(std::u32string_view(wide).substr(0, kShownCharacters)) + "...";
    return text;
}

// null is refused too, so a part is turned off by leaving its key out, not by "snr": null.
double number(const base::Json& value, const std::string& source) {
    if (!value.is_number() || value.is_boolean())
        throw base::ValueError(source + ": " + shown(value) + " is not a number");
    return value.get<double>();
}

}  // namespace

base::Json to_json(const Conditions& c) {
    base::Json json = base::Json::object();
    if (c.snr) json["snr"] = *c.snr;
    if (c.crackles > 0) json["crackles"] = c.crackles;
    // The period goes with the depth: one set while fading is off is not written, and reads back
    // as the default 10.
    if (c.qsb_depth > 0) {
        json["qsb_depth"] = c.qsb_depth;
        json["qsb_period"] = c.qsb_period;
    }
    if (!c.qrm.empty()) {
        base::Json stations = base::Json::array();
        for (const QrmStation& s : c.qrm)
            stations.push_back({{"offset", s.offset}, {"level", s.level}, {"wpm", s.wpm}});
        json["qrm"] = stations;
    }
    // Both ends are written even for a single tone, as "600-600", which parse_pitch_range() reads
    // back with low equal to high.
    if (c.pitch) {
        std::string range = base::fmt_shortest(c.pitch->low);
        range += '-';
        range += base::fmt_shortest(c.pitch->high);
        json["pitch_range"] = range;
    }
    return json;
}

// Starts from the defaults and overwrites only what the JSON holds. Unknown keys are refused
// first, then wrong types as each value is read.
Conditions conditions_from_json(const base::Json& json, std::string_view source) {
    const std::string where(source);
    refuse_unknown_keys(json, kKeys, where, "band condition");
    Conditions c;
    if (json.contains("snr")) c.snr = number(json["snr"], where + ", snr");
    if (json.contains("crackles")) c.crackles = number(json["crackles"], where + ", crackles");
    if (json.contains("qsb_depth")) c.qsb_depth = number(json["qsb_depth"], where + ", qsb_depth");
    if (json.contains("qsb_period"))
        c.qsb_period = number(json["qsb_period"], where + ", qsb_period");
    if (json.contains("qrm")) {
        const base::Json& stations = json["qrm"];
        if (!stations.is_array())
            throw base::ValueError(where + ", qrm: " + shown(stations) + " is not a list");
        for (size_t i = 0; i < stations.size(); ++i) {
            const std::string station = where + ", qrm station " + std::to_string(i + 1);
            refuse_unknown_keys(stations[i], kStationKeys, station, "station");
            // Made afresh for each entry, so missing keys take the defaults and not the previous
            // station's values: {"offset": 350} becomes 350, -6, 20.
            QrmStation s;
            if (stations[i].contains("offset"))
                s.offset = number(stations[i]["offset"], station + ", offset");
            if (stations[i].contains("level"))
                s.level = number(stations[i]["level"], station + ", level");
            if (stations[i].contains("wpm")) s.wpm = number(stations[i]["wpm"], station + ", wpm");
            c.qrm.push_back(s);
        }
    }
    if (json.contains("pitch_range")) {
        const base::Json& range = json["pitch_range"];
        // Only a string will do: the number 600 is refused, though the text "600" reads as one
        // tone.
        if (!range.is_string())
            throw base::ValueError(where + ", pitch_range: " + shown(range) +
                                   " is not a pitch range (LOW-HIGH in Hz, e.g. 400-900)");
        c.pitch = parse_pitch_range(range.get<std::string>(), where + ", pitch_range");
    }
    // Until here only the pitch range has been held to its limits, by parse_pitch_range(); the
    // other values and the number of stations are checked now.
    check_conditions(c, source);
    return c;
}

}  // namespace morse
