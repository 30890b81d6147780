/*
 * Lists model files folder by folder, then pairs each with a distinct menu label. Names are sorted
 * and filtered as UTF-8 text and turned back into paths only when joined to their folder.
 */
#include "orvy_gui/panels/voice_scan.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "base/files.h"
#include "base/text.h"
#include "orvy_setup/voices.h"

namespace gui {

namespace fs = std::filesystem;

namespace {

bool ends_with_onnx(const std::string& name) {
    const std::string lower = base::lower(name);
    constexpr std::string_view ext = ".onnx";
    // The size test must come first: for a name under five characters the subtraction would wrap
    // and compare would throw.
    return lower.size() >= ext.size() &&
           lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0;
}

// The entry names of a folder, sorted by code point; empty when it cannot be listed.
std::vector<std::string> sorted_names(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return names;
    fs::directory_iterator it(folder, ec);
    // A failed increment sets ec and ends the loop without throwing; names read before it are
    // kept.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        names.push_back(base::display(it->path().filename()));
    // UTF-8 byte order is code point order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::vector<fs::path> find_voice_models(const std::vector<fs::path>& folders) {
    std::vector<fs::path> found;
    std::set<std::string> seen;
    for (const auto& folder : folders) {
        if (folder.empty()) continue;
        for (const auto& name : sorted_names(folder)) {
            if (!ends_with_onnx(name)) continue;
            fs::path path = folder / base::path_from_utf8(name);
            // Only the path text is compared, so a folder passed twice adds its models once.
            if (seen.insert(base::display(path)).second) found.push_back(std::move(path));
        }
    }
    return found;
}

std::vector<std::pair<std::string, std::string>> voice_menu(const std::vector<fs::path>& models) {
    std::vector<std::pair<std::string, std::string>> menu;
    std::set<std::string> labels;
    for (const auto& model : models) {
        std::string label = setup::voice_label(model);
        // Three models labelled "A" get "A", "A" plus one space, and "A" plus two spaces.
        while (labels.count(label))
            label += ' ';
        labels.insert(label);
        menu.emplace_back(std::move(label), base::display(model));
    }
    return menu;
}

}  // namespace gui
