/*
 * Lists voice model files, builds menu labels from their file names, and installs a voice through
 * a downloader passed in as a callable. The public install_voice() only binds the stall limit,
 * stop token and byte callback to voice::download_voice; the detail overload it calls holds the
 * sequence of engine check, messages, download and check of the result. Nothing is kept between
 * calls, so each listing shows the folders as they are then.
 */
#include "orvy_setup/voices.h"

#include <algorithm>
#include <system_error>

#include "base/errors.h"
#include "base/files.h"
#include "base/text.h"
#include "orvy_setup/folders.h"
#include "orvy_setup/settings.h"
#include "orvy_voice/download/engine_status.h"
#include "orvy_voice/download/voice_download.h"

namespace setup {

namespace {

// The key is compared exactly, so callers lower-case it first. The result is a view of the table's
// own text and lasts as long as the table.
template <class Table>
std::optional<std::string_view> look_up(const Table& table, const std::string& key) {
    for (const auto& [word, value] : table)
        if (word == key) return value;
    return std::nullopt;
}

bool ends_with(const std::string& text, std::string_view suffix) {
    // The size test comes first because the subtraction would wrap for a text shorter than the
    // suffix.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A letter at the start or after a non-letter is upper-cased, every other
// letter lower-cased: "north wind" -> "North Wind", "studio2b" -> "Studio2B".
std::string title_case(const std::string& text) {
    std::u32string out;
    bool after_letter = false;
    for (char32_t c : base::to_u32(text)) {
        if (base::is_alpha(c)) {
            out += after_letter ? base::lower(std::u32string(1, c)) : base::upper(c);
            after_letter = true;
        } else {
            out += c;
            after_letter = false;
        }
    }
    return base::to_utf8(out);
}

}  // namespace

std::vector<fs::path> installed_voices(const std::vector<fs::path>& folders) {
    std::vector<fs::path> searched = folders;
    searched.push_back(voices_dir());
    std::vector<fs::path> found;
    for (const auto& folder : searched) {
        std::error_code ec;
        if (folder.empty() || !fs::is_directory(folder, ec)) continue;
        std::vector<std::string> names;
        // An error while stepping ends this folder's listing without a throw; the names gathered
        // so far are still used.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            names.push_back(base::display(it->path().filename()));
        // Directory order is unspecified, so the sort is what makes the menu order repeatable.
        std::sort(names.begin(), names.end());
        for (const auto& name : names) {
            if (!ends_with(base::lower(name), ".onnx")) continue;
            const fs::path path = folder / base::path_from_utf8(name);
            // Paths are compared as spelled, with no links or relative parts resolved.
            if (std::none_of(found.begin(), found.end(),
                             [&](const fs::path& p) { return p.native() == path.native(); }))
                found.push_back(path);
        }
    }
    return found;
}

std::string voice_label(const fs::path& path) {
    const std::string stem = base::display(path.filename().stem());
    std::vector<std::string> pieces;
    // "en_US-lessac-high" splits into "en_US", "lessac" and "high". At the last piece dash is
    // npos, and substr() cuts the oversized count down to what is left.
    for (std::size_t start = 0;;) {
        const std::size_t dash = stem.find('-', start);
        pieces.push_back(stem.substr(start, dash - start));
        if (dash == std::string::npos) break;
        start = dash + 1;
    }
    // Without a dash there is no speaker piece, so the stem is the label; this also guards
    // pieces[1] below.
    if (pieces.size() == 1) return stem;

    const std::string& locale = pieces[0];
    const std::string& speaker = pieces[1];
    // The last piece is the quality, and pieces between speaker and quality are ignored: "a-b-c-d"
    // gives speaker "b" and quality "d".
    const std::string quality = pieces.size() >= 3 ? pieces.back() : "";
    std::string name;
    // The alias is looked up before underscores become spaces, since keys such as "libritts_r"
    // contain them.
    if (auto alias = look_up(SPEAKER_ALIASES, base::lower(speaker))) {
        name = *alias;
    } else {
        std::string spaced = speaker;
        std::replace(spaced.begin(), spaced.end(), '_', ' ');
        name = title_case(spaced);
    }
    // An unknown quality word is shown as written; an empty one stays empty and drops the
    // parentheses.
    const std::string quality_label =
        std::string(look_up(QUALITY, base::lower(quality)).value_or(quality));
    std::string label = quality_label.empty() ? name : name + " (" + quality_label + ")";
    if (!locale.empty() && base::lower(locale) != "en_us") label += "  [" + locale + "]";
    return label;
}

namespace detail {

fs::path install_voice(const std::string& name, const Progress& progress,
                       const VoiceDownloader& download) {
    // Calling an empty std::function throws, so a function that does nothing stands in and the
    // reports below need no test.
    const Progress report = progress ? progress : [](const std::string&) {};
    if (!voice::speech_engine_available())
        throw base::MissingComponent(
            "the Piper speech engine is not available, so no voice can be installed");
    report("downloading voice " + name + " (about 100 MB) ...");
    const fs::path folder = voices_dir();
    download(name, folder, report);
    const fs::path expected = folder / base::path_from_utf8(name + ".onnx");
    std::error_code ec;
    if (!fs::exists(expected, ec))
        throw base::RuntimeError("voice not found after download: " + base::display(expected));
    report("voice installed");
    return expected;
}

}  // namespace detail

fs::path install_voice(const std::string& name, const Progress& progress, std::stop_token stop,
                       const ByteProgress& bytes) {
    // Evaluated before the engine check and the first message, so a failure here comes ahead of
    // both.
    const double stall_timeout = STALL_SECONDS();
    return detail::install_voice(
        name, progress, [&](const std::string& n, const fs::path& folder, const Progress& p) {
            voice::download_voice(n, folder, p, stall_timeout, stop, bytes);
        });
}

}  // namespace setup
