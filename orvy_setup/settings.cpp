/*
 * Resolves each setting from the environment, with a built-in default when the variable is unset
 * or empty. ZIP_URL() joins host, repository and branch, so overriding one part keeps the others.
 * Only the stall limit is validated; addresses pass through as given, apart from the archive
 * host's trailing slashes.
 */
#include "orvy_setup/settings.h"

#include <cmath>
#include <cstdlib>

#include "base/errors.h"
#include "base/format.h"
#include "base/http.h"
#include "base/text.h"

namespace setup {

namespace {

std::string setting(const char* variable, std::string_view fallback) {
    return env_value(variable).value_or(std::string(fallback));
}

std::string without_trailing_slashes(std::string url) {
    // An override ending in "/" would otherwise put a double slash before the repository in
    // ZIP_URL().
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

}  // namespace

std::optional<std::string> env_value(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

std::string REPO() {
    return setting("TORVEK_REPO", "TORVEK/quillbank");
}

std::string ARCHIVE_HOST() {
    return without_trailing_slashes(setting("TORVEK_ARCHIVE_HOST", "https://codeload.github.com"));
}

std::string ZIP_URL() {
    return ARCHIVE_HOST() + "/" + REPO() + "/zip/refs/heads/" + std::string(BRANCH);
}

std::string VERSION_URL() {
    return setting("TORVEK_VERSION_URL", "https://www.wexlor.com/ditmark/version.html");
}

std::string DOWNLOAD_URL() {
    return setting("TORVEK_DOWNLOAD_URL", "https://www.wexlor.com/ditmark/");
}

double STALL_SECONDS() {
    const auto text = env_value("TORVEK_STALL_SECONDS");
    if (!text) return base::DEFAULT_STALL_SECONDS;
    char* end = nullptr;
    const double seconds = std::strtod(text->c_str(), &end);
    // The end test refuses trailing text such as "10s" and text with no number at all; strtod()
    // also accepts "nan" and "inf", which isfinite() stops.
    if (*end != '\0' || !std::isfinite(seconds) || seconds <= 0 || seconds > MAX_STALL_SECONDS)
        throw base::ValueError(
            "TORVEK_STALL_SECONDS must be a number of seconds above 0 and at "
            "most " +
            base::fmt_g(MAX_STALL_SECONDS) + ": " + base::quote(*text));
    return seconds;
}

}  // namespace setup
