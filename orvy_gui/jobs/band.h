// The band conditions as the window holds them (BandSettings, the texts of
// the Band row) and as the pipeline takes them (morse::Conditions).
//
//   BandSettings poor = band_settings(morse::condition_preset("Poor"));
//   band_name(poor);                      // "Poor"
//   poor.snr = "4";  band_name(poor);     // "Custom"
//   morse::Conditions c = checked_band(poor);
#pragma once

#include <string>

#include "morse_render/conditions.h"
#include "orvy_gui/settings/values.h"

namespace gui {

// The name the Band choice shows for values that match none of the presets.
inline constexpr const char* CUSTOM_BAND = "Custom";

// The texts of `conditions`, as the Band row shows them.
BandSettings band_settings(const morse::Conditions& conditions);

// The conditions the texts stand for, each read strictly with its caption
// and its range from morse_render/limits.h: "S/N dB: 50 is out of range (-10
// to 40 dB)", "Stations: '350:x' is not a station (...)", "Pitch Hz: 900-400
// Hz is reversed (...)". ValueError for a value that does not pass.
morse::Conditions checked_band(const BandSettings& band);

// The preset ("Clean", "Good", ...) whose noise, fading and stations the
// texts hold, or CUSTOM_BAND; the pitch range is the user's own and does not
// count. Values that do not read are CUSTOM_BAND too.
std::string band_name(const BandSettings& band);
// The same for conditions already read.
std::string band_name(morse::Conditions conditions);

// `band` with the noise, fading and stations of the preset `name`; its pitch
// range stays.
BandSettings with_band_preset(BandSettings band, const std::string& name);

// The conditions in a line for the queue's hover help: "Band: S/N 10 dB,
// ..." or "Band: clean"; the texts as typed when they do not read.
std::string band_text(const BandSettings& band);

}  // namespace gui
