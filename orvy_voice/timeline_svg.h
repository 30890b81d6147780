// A lesson's timeline as an SVG picture: a strip of its pieces (Morse, voice
// and pauses in three colours), the cards' boundaries, a bar under the
// stretches heard through band conditions, a time axis and the total length; each piece's <title>
// names its card's text and its duration, which a browser shows on hover.
//
//   base::write_file_atomic("lesson.svg", voice::timeline_svg(renderer.timeline(job)));
#pragma once

#include <string>

#include "orvy_voice/timeline.h"

namespace voice {

// The picture as SVG text, `title` above the strip.
std::string timeline_svg(const LessonTimeline& timeline, const std::string& title = {});

// Seconds between the axis's ticks for a lesson of `seconds`: the least of
// 1, 2, 5, 10, 15, 30 s, 1, 2, 5, 10, 15, 30, 60 min that leaves at most
// `most` ticks.
double tick_step(double seconds, int most = 12);

}  // namespace voice
