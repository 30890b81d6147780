/*
 * Converts band settings between the window's texts and the typed morse::Conditions, and names
 * them after a preset. The strict conversion throws on a bad value; naming and describing go
 * through it too but catch the ValueError, so they still give an answer for text that does not
 * parse.
 */
#include "orvy_gui/jobs/band.h"

#include "base/errors.h"
#include "base/format.h"
#include "base/text.h"
#include "morse_render/limits.h"
#include "orvy_gui/jobs/job.h"
#include "orvy_gui/jobs/numbers.h"

namespace gui {

namespace limits = morse::limits;

BandSettings band_settings(const morse::Conditions& c) {
    BandSettings out;
    out.snr = c.snr ? base::fmt_g(*c.snr) : std::string(OFF);
    out.crackles = base::fmt_g(c.crackles);
    out.qsb_depth = base::fmt_g(c.qsb_depth);
    out.qsb_period = base::fmt_g(c.qsb_period);
    out.qrm = morse::qrm_text(c.qrm);
    if (!c.pitch) {
        out.pitch_range = OFF;
    } else {
        out.pitch_range = base::fmt_g(c.pitch->low);
        // A range whose ends are equal is written as one number: 600 to 600 gives "600", while 500
        // to 700 gives "500-700".
        if (c.pitch->high > c.pitch->low) {
            out.pitch_range += '-';
            out.pitch_range += base::fmt_g(c.pitch->high);
        }
    }
    return out;
}

// Fields are read one after another, so the first bad one decides the error. An "off" text leaves
// its optional unset, which band_settings() turns back into OFF. The pitch is parsed last, so
// check_conditions() sees it unset.
morse::Conditions checked_band(const BandSettings& band) {
    morse::Conditions c;
    if (!is_off(band.snr)) c.snr = decimal_number("S/N dB", band.snr, limits::SNR);
    c.crackles = decimal_number("Crackles/s", band.crackles, limits::CRACKLES);
    c.qsb_depth = decimal_number("Fading dB", band.qsb_depth, limits::QSB_DEPTH);
    c.qsb_period = decimal_number("Fading s", band.qsb_period, limits::QSB_PERIOD);
    c.qrm = morse::parse_qrm_list(band.qrm, "Stations");
    morse::check_conditions(c, "Stations");
    if (!is_off(band.pitch_range)) c.pitch = morse::parse_pitch_range(band.pitch_range, "Pitch Hz");
    return c;
}

std::string band_name(const BandSettings& band) {
    try {
        return band_name(checked_band(band));
    } catch (const base::ValueError&) {
        // Text that does not parse cannot equal a preset, so it counts as custom.
        return CUSTOM_BAND;
    }
}

std::string band_name(morse::Conditions c) {
    // The pitch is not part of a preset's identity here: changing only the pitch range keeps the
    // name. The argument is a copy, so the caller's conditions keep their pitch.
    c.pitch.reset();
    for (const morse::ConditionPreset& preset : morse::condition_presets())
        if (preset.conditions == c) return std::string(preset.name);
    return CUSTOM_BAND;
}

BandSettings with_band_preset(BandSettings band, const std::string& name) {
    BandSettings out = band_settings(morse::condition_preset(name));
    // The user's pitch text is carried over unparsed, even when it is not valid.
    out.pitch_range = std::move(band.pitch_range);
    return out;
}

std::string band_text(const BandSettings& band) {
    try {
        return "Band: " + morse::describe(checked_band(band));
    } catch (const base::ValueError&) {
        // The fallback shows the texts as typed, only trimmed.
        return "Band: S/N " + base::trim(band.snr) + ", crackles " + base::trim(band.crackles) +
               ", fading " + base::trim(band.qsb_depth) + " dB every " +
               base::trim(band.qsb_period) + " s, stations " + base::trim(band.qrm) + ", pitch " +
               base::trim(band.pitch_range);
    }
}

}  // namespace gui
