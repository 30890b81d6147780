/*
 * Fetches a web page, looks for a version number and release notes in it, and reports whether that
 * version is newer than APP_VERSION. app_update_available() drives the rest: it collects the start
 * of the page, parse_version() searches it with the tags removed, and version_tuple() makes both
 * versions comparable as numbers. parse_release_notes() needs the page with its markup, because
 * the notes sit inside an HTML comment. An exception on the way ends in an empty result, not in an
 * error for the caller.
 */
#include "orvy_setup/app_version.h"

#include <unicode/uchar.h>

#include <climits>

#include "base/errors.h"
#include "base/http.h"
#include "base/text.h"
#include "orvy_setup/folders.h"
#include "orvy_setup/settings.h"

namespace setup {

namespace {

constexpr std::size_t kPageLimit = 65536;

bool is_word(char32_t c) {
    return c == U'_' || base::is_alnum(c);
}

// Every "<", one or more characters other than ">", ">" becomes one space.
std::string without_tags(std::string_view page) {
    std::string out;
    out.reserve(page.size());
    std::size_t i = 0;
    while (i < page.size()) {
        const std::size_t open = page.find('<', i);
        if (open == std::string_view::npos) break;
        const std::size_t close = page.find('>', open + 1);
        if (close == std::string_view::npos) break;  // no later "<" can close either
        if (close == open + 1) {                     // "<>" is no tag
            out.append(page.substr(i, open + 1 - i));
            i = open + 1;
            continue;
        }
        // The space keeps the text on both sides apart: "v<b>2.1" becomes "v 2.1", which
        // parse_version() accepts, while in "v2.1" the 2 follows a word character and cannot start
        // a match.
        out.append(page.substr(i, open - i));
        out += ' ';
        i = close + 1;
    }
    out.append(page.substr(std::min(i, page.size())));
    return out;
}

// Judges one character at a time; parse_release_notes() itself treats "\r\n" as a single line end.
bool is_line_end(char32_t c) {
    switch (c) {
        case U'\n':
        case U'\r':
        case U'\v':
        case U'\f':
        case U'\x1c':
        case U'\x1d':
        case U'\x1e':
        case U'\x85':
        case U'\u2028':
        case U'\u2029':
            return true;
        default:
            return false;
    }
}

bool same_letter(char32_t a, char32_t b) {
    return base::fold_case(std::u32string(1, a)) == base::fold_case(std::u32string(1, b));
}

// The end of "RELEASE NOTES" (any letter case) at `at`, or npos.
std::size_t match_heading(const std::u32string& text, std::size_t at) {
    constexpr std::u32string_view heading = U"RELEASE NOTES";
    // `at` must not exceed text.size(), or the unsigned subtraction would wrap. skip_space() stops
    // at the end, so its result qualifies.
    if (text.size() - at < heading.size()) return std::u32string::npos;
    for (std::size_t k = 0; k < heading.size(); ++k)
        if (!same_letter(text[at + k], heading[k])) return std::u32string::npos;
    return at + heading.size();
}

std::size_t skip_space(const std::u32string& text, std::size_t at) {
    while (at < text.size() && base::is_space(text[at]))
        ++at;
    return at;
}

std::u32string rstrip(std::u32string line) {
    while (!line.empty() && base::is_space(line.back()))
        line.pop_back();
    return line;
}

// Marks the end of the part of the page that is read.
struct PageLimitReached {};

}  // namespace

// Finds the first number followed by one to three dotted parts and not joined to a word character
// at either end. In "build7 2.10.3" the 7 is passed over because a letter precedes it, and the
// result is "2.10.3". A number without a dotted part does not count.
std::optional<std::string> parse_version(std::string_view page) {
    const std::u32string text = base::to_u32(without_tags(page));
    const std::size_t n = text.size();
    auto digits_end = [&](std::size_t i) {
        while (i < n && base::is_digit(text[i]))
            ++i;
        return i;
    };
    for (std::size_t start = 0; start < n; ++start) {
        if (!base::is_digit(text[start]) || (start > 0 && is_word(text[start - 1]))) continue;
        std::size_t ends[3];
        int groups = 0;
        std::size_t i = digits_end(start);
        while (groups < 3 && i + 1 < n && text[i] == U'.' && base::is_digit(text[i + 1])) {
            i = digits_end(i + 1);
            // Each end is kept so that the loop below can fall back to a shorter match.
            ends[groups++] = i;
        }
        // Fewer groups leave a "." after the match, which is always a boundary.
        for (int k = groups; k >= 1; --k) {
            const std::size_t end = ends[k - 1];
            // In "1.2.3b" the longest match is followed by a letter, so the next shorter one is
            // tried and "1.2" is returned.
            if (end == n || !is_word(text[end]))
                return base::to_utf8(std::u32string_view(text).substr(start, end - start));
        }
    }
    return std::nullopt;
}

std::array<long long, 4> version_tuple(std::string_view version) {
    std::array<long long, 4> numbers{0, 0, 0, 0};
    const std::u32string text = base::to_u32(version);
    std::size_t start = 0;
    for (std::size_t k = 0; k < numbers.size() && start <= text.size(); ++k) {
        std::size_t dot = text.find(U'.', start);
        if (dot == std::u32string::npos) dot = text.size();
        const std::u32string_view piece =
            base::trim(std::u32string_view(text).substr(start, dot - start));
        std::size_t i = 0;
        const bool negative = !piece.empty() && piece[0] == U'-';
        if (!piece.empty() && (piece[0] == U'+' || piece[0] == U'-')) i = 1;
        long long value = 0;
        bool ok = i < piece.size();
        // The limit is tested before multiplying, so a very long number stays at LLONG_MAX instead
        // of overflowing. Negating that value later still fits a long long.
        for (; ok && i < piece.size(); ++i) {
            const int32_t digit = u_charDigitValue(static_cast<UChar32>(piece[i]));
            if (!base::is_digit(piece[i]) || digit < 0)
                ok = false;
            else
                value = value > (LLONG_MAX - digit) / 10 ? LLONG_MAX : value * 10 + digit;
        }
        numbers[k] = ok ? (negative ? -value : value) : 0;
        if (dot == text.size()) break;
        start = dot + 1;
    }
    return numbers;
}

std::string parse_release_notes(std::string_view page) {
    const std::u32string text = base::to_u32(page);
    constexpr std::u32string_view open = U"<!--", close = U"-->";
    for (std::size_t at = text.find(open); at != std::u32string::npos;
         at = text.find(open, at + 1)) {
        // Only a comment that opens with the heading, after optional whitespace, is taken; others
        // are passed over and the search goes on.
        const std::size_t heading_end = match_heading(text, skip_space(text, at + open.size()));
        if (heading_end == std::u32string::npos) continue;
        const std::size_t body = skip_space(text, heading_end);
        const std::size_t end = text.find(close, body);
        // With no closing mark after this point the notes have no known end, so none are returned.
        if (end == std::u32string::npos) return "";

        std::vector<std::u32string> lines;
        std::size_t line_start = body;
        for (std::size_t i = body; i < end; ++i) {
            if (!is_line_end(text[i])) continue;
            lines.push_back(rstrip(text.substr(line_start, i - line_start)));
            // Steps over the second half of "\r\n", which would otherwise add an empty line after
            // each line.
            if (text[i] == U'\r' && i + 1 < end && text[i + 1] == U'\n') ++i;
            line_start = i + 1;
        }
        // The last line may end at the closing mark without a line end of its own.
        if (line_start < end) lines.push_back(rstrip(text.substr(line_start, end - line_start)));
        // Blank lines are cut at both ends only; those between paragraphs stay.
        std::size_t first = 0, last = lines.size();
        while (first < last && lines[first].empty())
            ++first;
        while (last > first && lines[last - 1].empty())
            --last;
        std::u32string notes;
        for (std::size_t k = first; k < last; ++k)
            notes += (k > first ? U"\n" : U"") + lines[k];
        return base::to_utf8(notes);
    }
    return "";
}

AppUpdate app_update_available(double timeout, std::stop_token stop) {
    try {
        const std::string url = VERSION_URL();
        std::string body;
        base::HttpSink sink;
        sink.on_head = [&](const base::HttpResponse& head) {
            if (head.status < 200 || head.status > 299) throw base::IOError(url);
        };
        sink.on_data = [&](const char* data, std::size_t size) {
            // Keeps just what still fits: with 65,000 bytes held and 1,000 arriving, 536 are
            // added. Reaching the limit throws, which breaks off the transfer, so the subtraction
            // does not wrap.
            body.append(data, std::min(size, kPageLimit - body.size()));
            if (body.size() >= kPageLimit) throw PageLimitReached{};
        };
        const base::HttpRequest request{
            .url = url,
            .headers = {{"User-Agent", std::string(APP_NAME) + "/" + std::string(APP_VERSION)}},
            .connect_timeout = timeout,
            .read_timeout = timeout,
            .total_timeout = timeout,
            .stop = std::move(stop)};
        try {
            const base::HttpResponse reply = base::http_request(request, sink);
            if (reply.status < 200 || reply.status > 299) return {};
        } catch (const PageLimitReached&) {
            // The rest of the page is not read.
        }
        const std::string page = base::to_utf8(base::to_u32(body));
        const auto version = parse_version(page);
        if (!version) return {};
        // The arrays compare from the first number on. An equal or older version gives false but
        // is still returned with its notes.
        return {version_tuple(*version) > version_tuple(APP_VERSION), version,
                parse_release_notes(page)};
    } catch (...) {
        return {};
    }
}

}  // namespace setup
