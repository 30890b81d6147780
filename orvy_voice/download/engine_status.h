// Whether the speech engine can run here: built in, and espeak-ng's data found.
// Kept apart from the engine itself so that setup can ask without loading it.
#pragma once

#include <filesystem>
#include <optional>

namespace voice {

// The folder that holds espeak-ng's "phontab": $ESPEAK_DATA_PATH/espeak-ng-data
// or $ESPEAK_DATA_PATH itself when set, else the platform's usual places.
std::optional<std::filesystem::path> espeak_data_dir();

// True when this build has the Piper engine and espeak_data_dir() finds the data.
bool speech_engine_available();

}  // namespace voice
