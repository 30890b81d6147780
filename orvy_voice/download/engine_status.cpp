/*
 * Tests a list of folders for espeak-ng's "phontab", those from the environment first, and makes
 * the engine's availability depend on the result and on the build flag.
 */
#include "orvy_voice/download/engine_status.h"

#include <cstdlib>
#include <vector>

namespace voice {

std::optional<std::filesystem::path> espeak_data_dir() {
    namespace fs = std::filesystem;
    std::vector<fs::path> candidates;
    // An empty variable counts as unset; otherwise its candidates would be relative to the current
    // folder.
    if (const char* env = std::getenv("ESPEAK_DATA_PATH"); env && *env) {
        candidates.emplace_back(fs::path(env) / "espeak-ng-data");
        candidates.emplace_back(env);
    }
    for (const char* p :
         {"/usr/lib/x86_64-linux-gnu/espeak-ng-data", "/usr/lib/aarch64-linux-gnu/espeak-ng-data",
          "/usr/lib/espeak-ng-data", "/usr/share/espeak-ng-data", "/usr/local/share/espeak-ng-data",
          "/opt/homebrew/share/espeak-ng-data"})
        candidates.emplace_back(p);
    for (const auto& dir : candidates) {
        std::error_code ec;
        // With the error code, a folder that cannot be examined is passed over and the next one
        // tried.
        if (fs::is_regular_file(dir / "phontab", ec)) return dir;
    }
    return std::nullopt;
}

bool speech_engine_available() {
#if ORVY_WITH_PIPER
    return espeak_data_dir().has_value();
#else
    return false;
#endif
}

}  // namespace voice
