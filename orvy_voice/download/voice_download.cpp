#include "orvy_voice/download/voice_download.h"

#include <cstdlib>
#include <system_error>
#include <vector>

#include "base/errors.h"
#include "base/files.h"
#include "base/http.h"
#include "base/temp_file.h"
#include "base/text.h"
#include "orvy_voice/download/voice_check.h"

namespace voice {

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMiB = 1024 * 1024;
constexpr std::uintmax_t kProgressStep = 5 * kMiB;

bool is_name_piece(std::string_view piece) {
    if (piece.empty()) return false;
    for (char c : piece) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

struct VoiceName {
    std::string family, locale, speaker, quality;
};

// Only names made of plain pieces are accepted: the name becomes both a path
// on this disk and part of an address, and must be able to change neither.
VoiceName split_name(const std::string& name) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t dash = name.find('-', start);
        pieces.push_back(name.substr(start, dash - start));
        if (dash == std::string::npos) break;
        start = dash + 1;
    }
    const size_t underscore = pieces[0].find('_');
    if (pieces.size() != 3 || !is_name_piece(pieces[0]) || !is_name_piece(pieces[1]) ||
        !is_name_piece(pieces[2]) || underscore == 0 || underscore == std::string::npos)
        throw base::ValueError(
            "not a voice name: " + base::quote(name) +
            " (expected language_REGION-speaker-quality, such as en_US-lessac-high)");
    return {pieces[0].substr(0, underscore), pieces[0], pieces[1], pieces[2]};
}

// Fetches a file of the voice into `file` and judges it with `check`, which
// names it `what`; a file that fails the check is no voice.
void fetch(const base::HttpDownload& download, const base::TempFile& file, const std::string& what,
           void (*check)(const fs::path&, const std::string&)) {
    base::http_download(download, file.path());
    try {
        check(file.path(), what);
    } catch (const base::ValueError& e) {
        throw base::RuntimeError(std::string("the download is not a valid voice: ") + e.what());
    }
}

}  // namespace

std::string voice_repository() {
    const char* custom = std::getenv("TORVEK_VOICE_REPO");
    std::string repo = custom && *custom ? custom : std::string(DEFAULT_VOICE_REPOSITORY);
    if (repo.back() != '/') repo += '/';
    return repo;
}

std::string voice_url(const std::string& name, std::string_view extension) {
    const VoiceName v = split_name(name);
    return voice_repository() + v.family + "/" + v.locale + "/" + v.speaker + "/" + v.quality +
           "/" + name + std::string(extension);
}

fs::path download_voice(const std::string& name, const fs::path& folder, const Progress& progress,
                        double stall_timeout, std::stop_token stop,
                        const base::ByteProgress& bytes) {
    voice_url(name, "");  // refuses a bad name before anything is made

    std::error_code ec;
    fs::create_directories(folder, ec);
    std::error_code is_folder_ec;
    if (!fs::is_directory(folder, is_folder_ec))
        throw base::IOError("cannot create the folder " + base::display(folder) +
                            (ec ? ": " + ec.message() : ""));
    base::remove_stale_temp_files(folder);

    const std::string config_name = name + ".onnx.json", model_name = name + ".onnx";
    // The config first: it is small, and a reply that is no voice (a web
    // page, say) shows there before the model's hundred megabytes are fetched.
    base::TempFile config(folder, ".part");
    fetch({.url = voice_url(name, ".onnx.json"),
           .max_bytes = MAX_VOICE_CONFIG_BYTES,
           .stall_timeout = stall_timeout,
           .stop = stop},
          config, config_name, check_voice_config);

    std::uintmax_t reported = 0;  // the 5 MB steps reported so far
    base::TempFile model(folder, ".part");
    fetch({.url = voice_url(name, ".onnx"),
           .max_bytes = MAX_VOICE_MODEL_BYTES,
           .stall_timeout = stall_timeout,
           .progress =
               [&](std::uintmax_t got, std::uintmax_t total) {
                   if (bytes) bytes(got, total);
                   if (total == 0 || !progress || got / kProgressStep <= reported) return;
                   reported = got / kProgressStep;
                   progress("  " + std::to_string(got / kMiB) + " of " +
                            std::to_string(total / kMiB) + " MB");
               },
           .stop = stop},
          model, model_name, check_voice_model);

    // The last moment at which a stop can still keep an installed voice as it was.
    if (stop.stop_requested()) throw base::Cancelled("voice download cancelled");

    // The model last: a voice is listed by its model file.
    config.move_to(folder / base::path_from_utf8(config_name));
    const fs::path target = folder / base::path_from_utf8(model_name);
    model.move_to(target);
    return target;
}

}  // namespace voice
