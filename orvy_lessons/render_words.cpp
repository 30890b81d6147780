/*
 * Joins the keyed sides of a lesson's cards into one text and renders it as a single run of Morse
 * samples, once at least one card is known to hold something that can be sent.
 */
#include "orvy_lessons/render_words.h"

namespace lessons {

std::string keyed_text(const std::vector<Word>& cards) {
    std::string text;
    for (const auto& card : cards) {
        const std::string keyed = card.keyed();
        if (keyed.empty()) continue;
        if (!text.empty()) text += ' ';
        text += keyed;
    }
    return text;
}

// Stops at the first card with something to send. An empty card list also reaches the throw.
void check_sendable(const std::vector<Word>& cards) {
    for (const auto& card : cards)
        if (const std::string keyed = card.keyed();
            !keyed.empty() && !sendable(keyed).first.empty())
            return;
    throw morse::UnknownCharacter("nothing in this lesson can be sent as Morse");
}

std::pair<morse::Samples, std::vector<std::string>> render_words(const std::vector<Word>& cards,
                                                                 const Settings& settings,
                                                                 int sample_rate, double rise_ms,
                                                                 double amplitude, double tail) {
    // Runs before the rendering so that a lesson with nothing to key throws instead of producing
    // samples.
    check_sendable(cards);
    auto [clean, dropped] = sendable(keyed_text(cards));
    morse::Samples samples =
        morse::render(clean, settings.timing(), settings.dit_frequency, sample_rate, rise_ms,
                      amplitude, settings.pre_space, tail);
    return {std::move(samples), std::move(dropped)};
}

}  // namespace lessons
