// The outside addresses that setup talks to. Each is a setting with a
// default, overridable by an environment variable read at every call, so a
// test or a mirror can point the program elsewhere without rebuilding:
//
//   TORVEK_REPO          owner/repository of the club's lesson repository
//   TORVEK_ARCHIVE_HOST  the code-hosting service's archive host (scheme and host)
//   TORVEK_VERSION_URL   the maker's version page
//   TORVEK_DOWNLOAD_URL  the maker's products page
//   TORVEK_STALL_SECONDS how long a download may go without receiving a byte
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace setup {

inline constexpr std::string_view BRANCH = "main";
// The repository subtrees that are installed; nothing else is.
inline constexpr std::array<std::string_view, 4> WANTED = {
    "src/wordfilesconfigs/", "src/wordfiles/", "src/configs/", "src/presets/"};
inline constexpr std::string_view MANIFEST = "manifest.json";

// The variable's value when it is set and not empty.
std::optional<std::string> env_value(const char* name);

std::string REPO();
std::string ARCHIVE_HOST();
// ARCHIVE_HOST + "/" + REPO + "/zip/refs/heads/" + BRANCH: the lesson archive.
std::string ZIP_URL();
std::string VERSION_URL();
std::string DOWNLOAD_URL();

// Longest accepted stall limit: an hour without a byte is no connection.
inline constexpr double MAX_STALL_SECONDS = 3600;
// The downloads' stall limit and connection time-out in seconds;
// base::DEFAULT_STALL_SECONDS unless TORVEK_STALL_SECONDS says otherwise.
// ValueError when that is not a number above 0 and at most MAX_STALL_SECONDS.
double STALL_SECONDS();

}  // namespace setup
