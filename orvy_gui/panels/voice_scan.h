// The voice models on disk and their labels in the Voice menu.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace gui {

// The voice models in `folders`, folder by folder: the entries whose name,
// lower-cased, ends in ".onnx", each folder's sorted by name (code point
// order, letter case counts). A path whose text is already listed is not
// listed again. Empty paths and folders that do not exist, or cannot be
// read, are skipped. Never fails.
std::vector<std::filesystem::path> find_voice_models(
    const std::vector<std::filesystem::path>& folders);

// (menu label, model path text) for each model in order. The label is the
// model's voice_label; a label already given gets one more trailing space
// until it is unique, so two models of the same voice are both offered.
std::vector<std::pair<std::string, std::string>> voice_menu(
    const std::vector<std::filesystem::path>& models);

}  // namespace gui
