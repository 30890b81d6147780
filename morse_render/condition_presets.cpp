// The named band conditions, from a quiet band to a crowded contest weekend:
// the one place their values are written.
#include <array>

#include "base/errors.h"
#include "base/text.h"
#include "morse_render/conditions.h"

namespace morse {

namespace {

Conditions with_snr(double snr, double crackles, double qsb_depth, double qsb_period,
                    std::vector<QrmStation> qrm) {
    Conditions c;
    c.snr = snr;
    c.crackles = crackles;
    c.qsb_depth = qsb_depth;
    c.qsb_period = qsb_period;
    c.qrm = std::move(qrm);
    return c;
}

const std::array<ConditionPreset, 5>& presets() {
    static const std::array<ConditionPreset, 5> kPresets = {{
        // The signal alone, as it has always been rendered.
        {"Clean", Conditions{}},
        // A strong signal on a quiet band: a little hiss and slow, shallow fading.
        {"Good", with_snr(20, 0, 3, 12, {})},
        // Noise that takes attention, fading to notice, a station nearby.
        {"Fair", with_snr(10, 1, 6, 8, {{350, -10, 18}})},
        // Noise near the signal, deep fading, static crashes and two stations.
        {"Poor", with_snr(3, 4, 15, 5, {{-220, -6, 22}, {480, -12, 14}})},
        // A crowded band: fast stations on both sides, one as loud as the wanted.
        {"Contest", with_snr(12, 0.5, 4, 10, {{150, -3, 28}, {-250, 0, 32}, {420, -8, 25}})},
    }};
    return kPresets;
}

}  // namespace

std::span<const ConditionPreset> condition_presets() {
    return presets();
}

const Conditions& condition_preset(std::string_view name) {
    const std::string wanted = base::lower(name);
    std::string names;
    for (const ConditionPreset& preset : presets()) {
        if (base::lower(preset.name) == wanted) return preset.conditions;
        names += (names.empty() ? "" : ", ") + std::string(preset.name);
    }
    throw base::LookupError("no band conditions named " + base::quote(name) + " (" + names + ")");
}

}  // namespace morse
