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

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/http.h"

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

// A downloaded model or config larger than this is refused: the largest
// published voices are well below either.
inline constexpr std::uintmax_t MAX_VOICE_MODEL_BYTES = 1024ull * 1024 * 1024;
inline constexpr std::uintmax_t MAX_VOICE_CONFIG_BYTES = 16ull * 1024 * 1024;

// Downloads NAME.onnx.json, then NAME.onnx, into `folder` (created when
// missing) and returns the path of NAME.onnx. Each file goes to a temporary
// file in the folder first (a base::TempFile, so a killed run's leftovers go
// with the next download, which removes them first) and must pass the
// voice checks (voice_check.h); both are renamed into place only when both
// are complete and sound, the model last, so a failed, cut-off or unusable
// download never leaves a voice behind nor replaces one.
// When the server states a length, `progress` gets a line "  {got} of {total} MB"
// each time another 5 MB have arrived, and `bytes` gets the model's bytes
// after every piece of its download. `stall_timeout` (seconds) applies to the
// connection and to any pause in the transfer.
// Fails with Cancelled when a stop is requested before the files are renamed
// into place (a download on which nothing moves ends within about a tenth of
// a second); ValueError for a bad name; IOError naming the URL and the HTTP
// status (or the network error or stall) of the file that failed, or the file
// that could not be written; RuntimeError "{url}: the download is larger than
// {max} MB" past the caps above, and "the download is not a valid voice:
// {reason}" when a file fails the checks.
std::filesystem::path download_voice(const std::string& name, const std::filesystem::path& folder,
                                     const Progress& progress = {},
                                     double stall_timeout = base::DEFAULT_STALL_SECONDS,
                                     std::stop_token stop = {},
                                     const base::ByteProgress& bytes = {});

}  // namespace voice
