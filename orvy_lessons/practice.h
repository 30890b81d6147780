// The practice-text generator: random groups drawn from a lesson's letter
// set until their keying time fills the lesson's practice time.
//
//   base::Json lesson = {{"letters", "REA<AR>"}, {"minWordSize", 3},
//                      {"maxWordSize", 5}, {"practiceSeconds", 120}};
//   base::Rng rng = base::make_rng(7);
//   std::string text = lessons::generate(lesson, lessons::Settings{}, false, rng);
//
// For each group the draws come in a fixed order (the length when the sizes
// differ, then one per token), so a seed reproduces a lesson.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_file.h"
#include "base/random.h"
#include "orvy_lessons/settings.h"

namespace lessons {

// The letter set, upper-cased, as the units that are drawn: sticky sets
// (longest first), bracketed prosigns "<AR>" (names not checked), single
// characters. Repeats stay, so a letter written twice is drawn twice as often.
std::vector<std::string> tokenize(std::string_view letters,
                                  const std::optional<std::string>& sticky_sets = std::nullopt);

// The width of a group in characters, a bracketed prosign counting as one.
int token_width(std::string_view text);

// Practice text: groups joined with single spaces, at least one group.
// Reads "letters" and, unless an override applies (`is_custom` forces both),
// "practiceSeconds", "minWordSize" and "maxWordSize". A group is built in
// time linear in its size.
// Fails with ValueError "no tokens from letters" for an empty letter set;
// LookupError naming a lesson key that is needed and missing; ValueError for a
// lesson value of the wrong type or outside its range in morse_render/limits.h
// ("{source}, key 'maxWordSize': 2147483648 is out of range (0 to 100
// characters)", `source` naming the lesson file), a smallest size above the
// largest in random mode, a practice time that is not finite, and groups and
// gaps that add no time (nothing keyable while the word gap is not positive,
// say), which would never fill the practice time; and as Settings::timing().
std::string generate(const base::Json& lesson, const Settings& settings, bool is_custom = false,
                     base::Rng& rng = base::default_rng(),
                     const std::string& source = "generator lesson");

// generate() of `letters` without its spaces, with both overrides forced.
std::string custom_group(std::string_view letters, const Settings& settings,
                         base::Rng& rng = base::default_rng());

}  // namespace lessons
