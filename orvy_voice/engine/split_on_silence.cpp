// Cutting a primed batch apart at the pauses between its texts.
#include <algorithm>
#include <cmath>

#include "orvy_voice/engine/speaker.h"

namespace voice {

namespace {

struct Run {
    size_t begin;
    size_t end;  // one past the last quiet sample
    size_t length() const { return end - begin; }
};

// The comparison is strict, so a sample equal to the threshold ends a run. Runs come out in time
// order and never touch each other.
std::vector<Run> quiet_runs(const morse::Samples& audio, double threshold) {
    std::vector<Run> runs;
    size_t i = 0;
    while (i < audio.size()) {
        if (std::abs(audio[i]) < threshold) {
            const size_t begin = i;
            while (i < audio.size() && std::abs(audio[i]) < threshold)
                ++i;
            runs.push_back({begin, i});
        } else {
            ++i;
        }
    }
    return runs;
}

}  // namespace

std::optional<std::vector<morse::Samples>> Speaker::_split_on_silence(const morse::Samples& audio,
                                                                      int expected, double min_gap,
                                                                      double floor) const {
    if (audio.empty() || expected < 2) return std::nullopt;
    double peak = 0;
    for (double s : audio)
        peak = std::max(peak, std::abs(s));
    // All-zero audio, with a positive floor, then forms one run that touches both ends and is
    // dropped below, so nothing is returned.
    if (peak == 0) peak = 1.0;

    const auto min_run = static_cast<long long>(min_gap * sample_rate);
    std::vector<Run> inner;
    for (const Run& run : quiet_runs(audio, peak * floor))
        if (static_cast<long long>(run.length()) >= min_run && run.begin != 0 &&
            run.end != audio.size())
            inner.push_back(run);
    const auto cuts_needed = static_cast<size_t>(expected - 1);
    if (inner.size() < cuts_needed) return std::nullopt;

    // Longest first; a stable sort keeps runs of equal length in time order.
    std::stable_sort(inner.begin(), inner.end(),
                     [](const Run& a, const Run& b) { return a.length() > b.length(); });
    std::vector<size_t> cuts;
    // Half of each pause stays with either neighbour: a run [1000, 3000) is cut at 2000.
    for (size_t i = 0; i < cuts_needed; ++i)
        cuts.push_back((inner[i].begin + inner[i].end) / 2);
    // Back from length order to time order: the pieces must follow the audio, and a cut before its
    // predecessor would make the unsigned to - from wrap.
    std::sort(cuts.begin(), cuts.end());

    // A piece's length includes its halves of the pauses. At 22050 Hz the minimum is 1102 samples
    // (1102.5 truncated), and one shorter piece rejects the whole split.
    const auto min_piece = static_cast<long long>(0.05 * sample_rate);
    std::vector<morse::Samples> pieces;
    size_t from = 0;
    // The end of the audio closes the last piece, so 2 cuts give 3 pieces.
    cuts.push_back(audio.size());
    for (size_t to : cuts) {
        if (static_cast<long long>(to - from) < min_piece) return std::nullopt;
        pieces.emplace_back(audio.begin() + static_cast<long>(from),
                            audio.begin() + static_cast<long>(to));
        from = to;
    }
    return pieces;
}

}  // namespace voice
