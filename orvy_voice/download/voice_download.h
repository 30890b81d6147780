// The speech engine's voice downloader: fetches a published Piper voice
// (NAME.onnx.json and NAME.onnx) from the voice repository into a folder.
//
//   fs::path model = voice::download_voice("en_US-lessac-high", voices_folder,
//                                          [](const std::string& line) { log(line); });
//
// The repository is a setting: TORVEK_VOICE_REPO when set and not empty, else
// the public Piper voice repository. A voice NAME of the form
// {family}_{REGION}-{speaker}-{quality} lives there under
// {family}/{family}_{REGION}/{speaker}/{quality}/NAME.onnx (and .onnx.json).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace voice {

// Receives one line of progress text.
using Progress = std::function<void(const std::string& line)>;

inline constexpr std::string_view DEFAULT_VOICE_REPOSITORY =
    "https://huggingface.co/rhasspy/piper-voices/resolve/main/";

// The repository's address, ending in "/".
std::string voice_repository();

// The address of NAME plus `extension` (".onnx" or ".onnx.json") in the
// repository. ValueError when NAME is not of the form above (letters, digits
// and "_" only in each of its three pieces).
std::string voice_url(const std::string& name, std::string_view extension);

// Downloads NAME.onnx.json, then NAME.onnx, into `folder` (created when
// missing) and returns the path of NAME.onnx. Each file goes to a temporary
// file first; both are renamed into place only when both are complete, the
// model last, so a failed or cut-off download never leaves a voice behind.
// When the server states a length, `progress` gets a line "  {got} of {total} MB"
// each time another 5 MB have arrived. `timeout` (seconds) applies to the
// connection and to each read.
// Fails with ValueError for a bad name and IOError naming the URL and the
// HTTP status (or the network error) of the file that failed, or the file
// that could not be written.
std::filesystem::path download_voice(const std::string& name, const std::filesystem::path& folder,
                                     const Progress& progress = {}, double timeout = 60);

}  // namespace voice
