/*
 * Builds practice text by appending groups until their estimated keying time reaches a budget in
 * seconds. generate() checks the lesson, splits its letters into tokens once, then loops: each
 * pass takes a random group or the whole letter set, appends it and adds its keying time to a
 * running total. Tokens, sizes and timing stay fixed during that loop; only the random generator
 * advances, so a change in the number or order of draws changes the text a seed gives.
 * custom_group() takes the same path with a letter set passed in directly.
 */
#include "orvy_lessons/practice.h"

#include <algorithm>
#include <climits>
#include <limits>

#include "base/format.h"
#include "base/range.h"
#include "base/text.h"
#include "morse_render/limits.h"
#include "orvy_lessons/keyable.h"

namespace lessons {

namespace {

// Every group after the first adds a word gap, tens of milliseconds at any
// speed a person keys. Groups that add less than this on average cannot be
// meant to fill a budget (a negative extra word space or effective speed
// cancelling the gaps, nothing keyable in the letters) and would never end.
constexpr size_t kProgressWindow = 10'000;
// Tested over a whole window: 10,000 groups must add at least 10,000 * 0.001 = 10 seconds.
constexpr double kLeastSecondsPerGroup = 0.001;

std::vector<std::u32string> split_sticky(const std::string& sticky_sets) {
    const std::u32string all = base::upper(base::to_u32(sticky_sets));
    const std::u32string_view s = base::trim(all);
    std::vector<std::u32string> pieces;
    for (size_t start = 0; start <= s.size();) {
        size_t end = s.find(U' ', start);
        if (end == s.npos) end = s.size();
        // Two spaces in a row give end == start and store nothing. An empty piece would match at
        // every position in tokens_of() and advance it by 0, so its loop would not end.
        if (end > start) pieces.emplace_back(s.substr(start, end - start));
        start = end + 1;
    }
    // tokens_of() takes the first piece that matches, so longer pieces must come first: with "A
    // AB" the letters "AB" must give AB, not A and then B.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const auto& a, const auto& b) { return a.size() > b.size(); });
    return pieces;
}

// Walks the upper-cased letters from left to right, trying at each position a sticky piece, then a
// bracketed prosign, then a single character. With the sticky set "BK", "abk<ar>" gives A, BK and
// <AR>.
std::vector<std::u32string> tokens_of(std::u32string_view letters,
                                      const std::optional<std::string>& sticky_sets) {
    const std::u32string s = base::upper(letters);
    const std::vector<std::u32string> sticky = sticky_sets && !sticky_sets->empty()
                                                   ? split_sticky(*sticky_sets)
                                                   : std::vector<std::u32string>{};
    std::vector<std::u32string> tokens;
    for (size_t i = 0; i < s.size();) {
        const auto set = std::find_if(sticky.begin(), sticky.end(), [&](const auto& piece) {
            return std::u32string_view(s).substr(i).starts_with(piece);
        });
        if (set != sticky.end()) {
            tokens.push_back(*set);
            i += set->size();
            continue;
        }
        // A "<" with no later ">" falls through and becomes a token of one character.
        if (s[i] == U'<') {
            const size_t close = s.find(U'>', i + 1);
            if (close != s.npos) {
                tokens.push_back(s.substr(i, close - i + 1));
                i = close + 1;
                continue;
            }
        }
        tokens.push_back(s.substr(i, 1));
        ++i;
    }
    return tokens;
}

// The reference points into `lesson`, which must outlive its use.
const base::Json& need(const base::Json& lesson, const char* key, const std::string& source) {
    const auto it = lesson.find(key);
    if (it == lesson.end()) throw base::LookupError(source + " has no " + base::quote(key));
    return *it;
}

// The lesson's number under `key`, refused unless it is within `range`.
double lesson_number(const base::Json& lesson, const char* key, const base::Range& range,
                     const std::string& source) {
    const base::Json& v = need(lesson, key, source);
    if (!v.is_number())
        throw base::ValueError(source + ": " + base::quote(key) + " is not a number");
    return base::checked(v.get<double>(), range, source + ", key " + base::quote(key));
}

long long lesson_whole(const base::Json& lesson, const char* key, const base::Range& range,
                       const std::string& source) {
    const base::Json& v = need(lesson, key, source);
    // Refused before the conversion below, because a value above LLONG_MAX has no long long
    // equivalent.
    if (v.is_number_unsigned() && v.get<unsigned long long>() > LLONG_MAX)
        throw base::ValueError(source + ": " + base::quote(key) + " is too large");
    if (!v.is_number_integer())
        throw base::ValueError(source + ": " + base::quote(key) + " is not a whole number");
    const long long whole = v.get<long long>();
    // The double serves the range check alone; the integer is returned as read.
    base::checked(static_cast<double>(whole), range, source + ", key " + base::quote(key));
    return whole;
}

struct Token {
    std::u32string text;
    bool always_fits;  // one character or a bracketed prosign: width 1
};

// The width of a text in characters, a bracketed prosign counting as one (an
// unclosed "<" hides the rest), kept up to date as the text grows at its end.
class Width {
  public:
    // The bracket state carries over from one call to the next, so a group can be measured token
    // by token. "R<AR>" has width 2: R counts, "<" counts, A and R are hidden, and ">" adds
    // nothing.
    void add(std::u32string_view text) {
        for (char32_t c : text) {
            if (c == U'<') {
                ++width_;
                inside_ = true;
            } else if (c == U'>') {
                inside_ = false;
            } else if (!inside_) {
                ++width_;
            }
        }
    }
    long long value() const { return width_; }

  private:
    long long width_ = 0;
    bool inside_ = false;
};

// One random group: its length drawn when the sizes differ, then one token
// per draw from those that fit the width still free. In time linear in the
// group's length: the width grows with the group, and the tokens that fit
// are listed again only when the free width falls below the longest token.
std::u32string random_group(const std::vector<Token>& tokens, long long lo, long long hi,
                            base::Rng& rng) {
    long long length = lo;
    if (lo != hi) {
        if (lo > hi)
            throw base::ValueError("smallest group size " + std::to_string(lo) +
                                   " is above the largest " + std::to_string(hi));
        length = base::between(rng, lo, hi);
    }
    // Upper bound on the room any token needs. It starts at 1, which is enough for the tokens
    // marked always_fits; the others are measured by their full size.
    long long longest = 1;
    for (const auto& token : tokens)
        if (!token.always_fits)
            longest = std::max(longest, static_cast<long long>(token.text.size()));

    std::u32string group;
    Width width;
    std::vector<const Token*> usable;
    long long listed_for = -1;  // the free width `usable` was listed for
    // The step count bounds the loop as well as the width does: a lone ">" token adds no width, so
    // the width test alone might not end it. A length of 0 gives an empty group.
    for (long long step = 0; step < length; ++step) {
        if (width.value() >= length) break;
        const long long free = length - width.value();
        // With at least `longest` free every token fits, and the list made then still holds.
        const long long fits = std::min(free, longest);
        // With tokens A and BK and length 3, `longest` is 2. The first draw has 3 free, so fits is
        // 2 and both are listed; after BK only 1 is free, fits drops to 1 and the new list holds
        // just A.
        if (fits != listed_for) {
            usable.clear();
            for (const auto& token : tokens)
                if (token.always_fits || static_cast<long long>(token.text.size()) <= fits)
                    usable.push_back(&token);
            listed_for = fits;
        }
        // Without a token of width 1 a group can end short: with BK alone and length 3 it stops at
        // "BK", as nothing fits the last place.
        if (usable.empty()) break;
        const std::u32string& drawn = usable[base::below(rng, usable.size())]->text;
        group += drawn;
        width.add(drawn);
    }
    return group;
}

}  // namespace

std::vector<std::string> tokenize(std::string_view letters,
                                  const std::optional<std::string>& sticky_sets) {
    std::vector<std::string> out;
    for (const auto& token : tokens_of(base::to_u32(letters), sticky_sets))
        out.push_back(base::to_utf8(token));
    return out;
}

int token_width(std::string_view text) {
    Width width;
    width.add(base::to_u32(text));
    return static_cast<int>(width.value());
}

std::string generate(const base::Json& lesson, const Settings& settings, bool is_custom,
                     base::Rng& rng, const std::string& source) {
    namespace limits = morse::limits;
    if (!lesson.is_object()) throw base::ValueError(source + " is not a JSON object");
    const base::Json& letters_value = need(lesson, "letters", source);
    if (!letters_value.is_string())
        throw base::ValueError(source + ": " + base::quote("letters") + " is not a text");
    const std::u32string letters = base::to_u32(letters_value.get_ref<const std::string&>());
    if (letters.size() > limits::MAX_LETTERS)
        throw base::ValueError(source + ": " + base::quote("letters") + " holds " +
                               std::to_string(letters.size()) + " characters, more than " +
                               std::to_string(limits::MAX_LETTERS));

    std::vector<Token> tokens;
    for (auto& text :
         tokens_of(letters,
                   settings.if_sticky_sets ? std::optional(settings.sticky_sets) : std::nullopt)) {
        // A sticky piece of several characters is not marked, so random_group() compares its size
        // with the free width before listing it.
        const bool fits = text.size() == 1 || (text.front() == U'<' && text.back() == U'>');
        tokens.push_back({std::move(text), fits});
    }
    // Tested before the loop and in both modes, so an empty letter set fails even when groups are
    // not random.
    if (tokens.empty()) throw base::ValueError("no tokens from letters");

    // An override skips the lookup, so the lesson may then lack the key. Minutes become seconds
    // here: 2 gives 120.
    const double budget =
        settings.if_override_time || is_custom
            ? settings.override_mins * 60
            : lesson_number(lesson, "practiceSeconds", limits::PRACTICE_SECONDS, source);
    const bool override_sizes = settings.if_override_min_max || is_custom;
    const long long lo = override_sizes
                             ? settings.override_min
                             : lesson_whole(lesson, "minWordSize", limits::GROUP_SIZE, source);
    const long long hi = override_sizes
                             ? settings.override_max
                             : lesson_whole(lesson, "maxWordSize", limits::GROUP_SIZE, source);

    // Negated so that NaN is refused along with infinity: a comparison with NaN is false, and
    // `total >= budget` would then never stop the loop.
    if (!(budget <= std::numeric_limits<double>::max()))
        throw base::ValueError("the practice time must be a finite number of seconds");

    const morse::Timing timing = settings.timing();
    const double gap = timing.word_gap;

    std::string text;
    double total = 0, checkpoint = 0;
    for (size_t groups = 0;; ++groups) {
        // The upper-casing matters for the unrandomized letters; tokens already come upper-cased
        // from tokens_of().
        const std::u32string group =
            base::upper(settings.randomize ? random_group(tokens, lo, hi, rng) : letters);
        if (groups > 0) text += ' ';
        text += base::to_utf8(group);
        total += detail::keying_seconds(detail::patterns_of(group), timing);
        // The gap belongs before a group, so the first has none. With 2 s per group, a gap of 1 s
        // and a budget of 7 s the totals run 2, 5, 8 and the text ends with three groups.
        if (groups > 0) total += gap;
        // Tested after the group is appended, so a budget of 0 still yields one group.
        if (total >= budget) break;
        if ((groups + 1) % kProgressWindow == 0) {
            // Compares the time gained since the last checkpoint, not the whole total, so early
            // progress cannot hide a later standstill. The negation makes a NaN total end here
            // too.
            if (!(total - checkpoint >= kProgressWindow * kLeastSecondsPerGroup))
                throw base::ValueError(
                    "the practice text cannot fill the practice time: its groups and gaps add "
                    "no time (word gap " +
                    base::fmt_g(gap) + " s)");
            checkpoint = total;
        }
    }
    return text;
}

// Dropping bytes is enough, since in UTF-8 the space byte never occurs inside a longer character.
// The lesson object holds "letters" alone; passing true for is_custom keeps generate() from
// looking up the time and size keys.
std::string custom_group(std::string_view letters, const Settings& settings, base::Rng& rng) {
    std::string without_spaces;
    for (char c : letters)
        if (c != ' ') without_spaces += c;
    return generate(base::Json{{"letters", without_spaces}}, settings, true, rng);
}

}  // namespace lessons
