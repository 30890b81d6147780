// The application version check: the maker's version page holds the
// published version (the first dotted number outside tags) and, optionally,
// release notes in an HTML comment that begins with "RELEASE NOTES".
//
//   setup::AppUpdate u = setup::app_update_available();   // never fails
//   if (u.newer) offer(*u.version, u.notes);
//
// Versions compare as four whole numbers, missing parts 0: 1.0 == 1.00.0,
// 1.10 > 1.9.
#pragma once

#include <array>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace setup {

struct AppUpdate {
    bool newer = false;                  // the published version is newer than APP_VERSION
    std::optional<std::string> version;  // the published version; std::nullopt: could not check
    std::string notes;                   // the release notes, possibly empty
};

// The first run of digits with one to three ".digits" after it, on word
// boundaries, in the page text with every tag ("<...>") replaced by a space;
// std::nullopt when there is none.
std::optional<std::string> parse_version(std::string_view page);

// The version's first four "."-separated numbers; a piece that is not a
// whole number counts as 0, missing pieces too.
std::array<long long, 4> version_tuple(std::string_view version);

// The lines of the first "<!-- RELEASE NOTES ... -->" comment (any letter
// case), trailing white space removed, empty lines at both ends dropped,
// joined by "\n"; empty text when the page has no such comment.
std::string parse_release_notes(std::string_view page);

// Fetches VERSION_URL (User-Agent "Ditmark/1.00", at most 65536 bytes read,
// `timeout` seconds for the connection, each read and the whole exchange)
// and compares its version with APP_VERSION. Any failure, and a page without
// a version, gives {false, std::nullopt, ""}, and so does a stop requested,
// within a tenth of a second.
inline constexpr double VERSION_CHECK_SECONDS = 8;
AppUpdate app_update_available(double timeout = VERSION_CHECK_SECONDS, std::stop_token stop = {});

}  // namespace setup
