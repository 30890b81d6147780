/*
 * Draws a lesson timeline as a self-contained SVG picture: a heading, a strip of coloured pieces,
 * a thin bar under the stretches heard through band conditions, a line at each card's start and a
 * time axis. Everything is written in one pass into a string stream, and what comes later is
 * painted over what came before. Samples are mapped linearly to the strip's width, and the axis
 * uses the same scale, so ticks and pieces line up.
 */
#include "orvy_voice/timeline_svg.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "base/format.h"
#include "orvy_voice/palette.h"

namespace voice {

namespace {

// The picture's geometry, in SVG user units.
constexpr double kLeft = 20, kWidth = 960, kStripTop = 34, kStripHeight = 40;
// 34 + 40 + 4 = 78. The band bar fills 74 to 77, so the gap of 4 keeps it clear of the axis line.
constexpr double kAxis = kStripTop + kStripHeight + 4;
// The bar under the strip that marks the stretches heard through band conditions.
constexpr double kBandHeight = 3;
constexpr const char* kBandColour = "#c77700";

// Makes a text fit for both element content and a quoted attribute. The text is UTF-8 and is
// copied byte by byte; the cast to unsigned char keeps bytes from 0x80 up, which would be negative
// where char is signed and be dropped as control characters.
std::string escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // XML 1.0 has no place for the other control characters.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n') out += c;
        }
    }
    return out;
}

std::string num(double value) {
    return base::fmt_fixed(value, 2);
}

}  // namespace

// Picks the smallest step that cuts the duration into at most `most` intervals. For 95 seconds and
// `most` 10, a step of 5 gives 19 intervals and is passed over, while 10 gives 9.5 and is taken.
// Durations too long for every step get the hourly one, and then there may be more than `most`
// intervals.
double tick_step(double seconds, int most) {
    static constexpr double kSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600};
    for (const double step : kSteps)
        if (seconds / step <= most) return step;
    return kSteps[std::size(kSteps) - 1];
}

std::string timeline_svg(const LessonTimeline& timeline, const std::string& title) {
    // At least one sample, so that an empty timeline does not divide by zero in x_of() and on the
    // axis.
    const double total = std::max<double>(1, static_cast<double>(timeline.total));
    // Maps 0 to the strip's left edge at 20 and the lesson's end to its right edge at 980.
    const auto x_of = [&](uint64_t sample) {
        return kLeft + kWidth * static_cast<double>(sample) / total;
    };
    // The window's light palette, so that the two pictures match.
    const Palette& colours = palette("light");
    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << num(kLeft * 2 + kWidth)
        << "\" height=\"110\" viewBox=\"0 0 " << num(kLeft * 2 + kWidth)
        << " 110\" font-family=\"sans-serif\" font-size=\"12\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"" << colours.bg << "\"/>\n"
        << "<text x=\"" << num(kLeft) << "\" y=\"20\" fill=\"" << colours.text << "\">"
        << escaped(title) << "</text>\n"
        << "<text x=\"" << num(kLeft + kWidth) << "\" y=\"20\" fill=\"" << colours.text << "\" "
        << "text-anchor=\"end\">Total " << base::clock_text(timeline.seconds()) << "</text>\n";

    svg << "<g class=\"pieces\" stroke=\"#b0b0b0\" stroke-width=\"0.3\">\n";
    for (const TimelinePiece& piece : timeline.pieces) {
        const double x = x_of(piece.start);
        // The kind's name doubles as the CSS class. The nested title is what viewers show as a
        // tooltip, and it must be escaped because the label quotes the card's text.
        svg << "<rect class=\"" << kind_name(piece.kind) << "\" x=\"" << num(x) << "\" y=\""
            << num(kStripTop) << "\" width=\"" << num(x_of(piece.start + piece.length) - x)
            << "\" height=\"" << num(kStripHeight) << "\" fill=\""
            << piece_colour(colours, piece.kind) << "\"><title>"
            << escaped(piece_label(timeline, piece)) << "</title></rect>\n";
    }
    svg << "</g>\n";

    // The noisy stretches, a bar under the strip.
    if (!timeline.band.empty()) {
        svg << "<g class=\"band\" fill=\"" << kBandColour
            << "\"><title>Band: " << escaped(timeline.band) << "</title>\n";
        // Neighbouring noisy pieces are merged into one bar. Morse, pause, voice, pause gives two
        // bars: one under the first two pieces and one under the last.
        for (size_t i = 0; i < timeline.pieces.size();) {
            if (!timeline.noisy(timeline.pieces[i])) {
                ++i;
                continue;
            }
            const uint64_t start = timeline.pieces[i].start;
            // The piece at i is already known to be noisy, so this moves on by at least one and
            // pieces[i - 1] below is the last piece of the run.
            while (i < timeline.pieces.size() && timeline.noisy(timeline.pieces[i]))
                ++i;
            const TimelinePiece& last = timeline.pieces[i - 1];
            const double x = x_of(start);
            svg << "<rect x=\"" << num(x) << "\" y=\"" << num(kStripTop + kStripHeight)
                << "\" width=\"" << num(x_of(last.start + last.length) - x) << "\" height=\""
                << num(kBandHeight) << "\"/>\n";
        }
        svg << "</g>\n";
    }

    // A card starts where its first piece does.
    svg << "<g class=\"cards\" stroke=\"" << colours.text << "\" stroke-width=\"1\">\n";
    std::optional<size_t> card;
    for (const TimelinePiece& piece : timeline.pieces) {
        // Pieces without a card are passed over and do not reset `card`, so a card whose pieces
        // surround one gets no second line.
        if (!piece.card || piece.card == card) continue;
        card = piece.card;
        const double x = x_of(piece.start);
        svg << "<line x1=\"" << num(x) << "\" y1=\"" << num(kStripTop - 4) << "\" x2=\"" << num(x)
            << "\" y2=\"" << num(kStripTop + kStripHeight) << "\"/>\n";
    }
    svg << "</g>\n";

    svg << "<g class=\"axis\" stroke=\"" << colours.text << "\" fill=\"" << colours.text << "\">\n"
        << "<line x1=\"" << num(kLeft) << "\" y1=\"" << num(kAxis) << "\" x2=\""
        << num(kLeft + kWidth) << "\" y2=\"" << num(kAxis) << "\"/>\n";
    const double seconds = timeline.seconds();
    // Steps are whole seconds, so adding them up in the loop below stays exact and builds up no
    // rounding drift.
    const double step = tick_step(seconds);
    // The tick at 0 is drawn even for an empty timeline. The end gets a tick only when it falls on
    // a step: 95 seconds in steps of 10 stop at 90.
    for (double t = 0; t <= seconds; t += step) {
        // The time is turned back into samples, because `total` is in samples; this is x_of() for
        // a position that need not be an integer.
        const double x = kLeft + kWidth * t * morse::SAMPLE_RATE / total;
        // The labels switch off the stroke they would inherit from the group, which would thicken
        // the letters.
        svg << "<line x1=\"" << num(x) << "\" y1=\"" << num(kAxis) << "\" x2=\"" << num(x)
            << "\" y2=\"" << num(kAxis + 5) << "\"/><text x=\"" << num(x) << "\" y=\""
            << num(kAxis + 18) << "\" stroke=\"none\" text-anchor=\"middle\">"
            << base::clock_text(t) << "</text>\n";
    }
    svg << "</g>\n</svg>\n";
    return svg.str();
}

}  // namespace voice
