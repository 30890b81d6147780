// Voice models: which are installed, their labels for menus, and installing
// one through the speech engine's voice downloader.
//
//   for (const auto& model : setup::installed_voices())
//       menu.add(setup::voice_label(model));     // "Claire (high)"
//   setup::install_voice();                      // en_US-lessac-high into voices_dir()
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orvy_setup/lesson_data.h"

namespace setup {

inline constexpr std::string_view DEFAULT_VOICE = "en_US-lessac-high";

// Quality words of voice model names (looked up lower-cased) and their labels.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 4> QUALITY = {
    {{"x_low", "basic"}, {"low", "low"}, {"medium", "medium"}, {"high", "high"}}};

// Display names of speaker identifiers (looked up lower-cased).
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 4> SPEAKER_ALIASES = {
    {{"lessac", "Claire"},
     {"libritts_r", "LibriTTS"},
     {"hfc_female", "Grace"},
     {"hfc_male", "Gordon"}}};

// The ".onnx" files (extension in any letter case) in `folders`, then in
// voices_dir(), each folder's sorted by name; a path already listed is not
// listed again. Empty paths and folders that do not exist are skipped.
// IOError only when the voices folder cannot be created.
std::vector<fs::path> installed_voices(const std::vector<fs::path>& folders = {});

// The menu label of a voice model file name (folder and last extension are
// dropped): "en_GB-north_wind-medium.onnx" -> "North Wind (medium)  [en_GB]".
// Never fails; touches no file.
std::string voice_label(const fs::path& path);

// Downloads voice `name` into voices_dir() and returns the path of its
// ".onnx" file, reporting "downloading voice {name} (about 100 MB) ...", the
// downloader's progress lines and "voice installed"; `bytes` gets the model's
// bytes as they arrive, and a stop requested ends it with Cancelled, leaving
// an installed voice as it was. The downloader checks
// the voice before it replaces an installed one (voice::download_voice); its
// stall limit is STALL_SECONDS().
// MissingComponent (before any message) when the speech engine is not
// available; ValueError for a bad TORVEK_STALL_SECONDS; the downloader's
// Cancelled, ValueError, IOError or RuntimeError; RuntimeError
// "voice not found after download: {path}" when the file is not there after it.
fs::path install_voice(const std::string& name = std::string(DEFAULT_VOICE),
                       const Progress& progress = {}, std::stop_token stop = {},
                       const ByteProgress& bytes = {});

namespace detail {
// install_voice() with the downloader given: (name, folder, progress).
using VoiceDownloader =
    std::function<void(const std::string& name, const fs::path& folder, const Progress& progress)>;
fs::path install_voice(const std::string& name, const Progress& progress,
                       const VoiceDownloader& download);
}  // namespace detail

}  // namespace setup
