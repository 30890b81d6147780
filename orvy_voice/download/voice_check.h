// Judging a voice's files the way the engine will read them, without loading
// the engine: the downloader does it before a new voice replaces an installed
// one, so a web page or a cut-off file never takes a working voice's place.
#pragma once

#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace voice {

// What the engine feeds a Piper voice model, in this order, and what it reads back.
inline constexpr std::array<std::string_view, 3> VOICE_MODEL_INPUTS = {"input", "input_lengths",
                                                                       "scales"};
inline constexpr std::string_view VOICE_MODEL_OUTPUT = "output";

// ValueError "{what} is not a Piper voice model: it has no input \"scales\""
// (or no output "output") when one of those names is missing.
void check_voice_model_io(const std::set<std::string>& inputs, const std::set<std::string>& outputs,
                          const std::string& what);

// ValueError when `config` does not parse as the engine reads a voice config
// (parse_voice_config); `what` names it in the message. IOError when it
// cannot be read.
void check_voice_config(const std::filesystem::path& config, const std::string& what);

// ValueError when `model` is not an ONNX model or lacks the engine's inputs
// and output; `what` names it in the message. IOError when it cannot be read.
void check_voice_model(const std::filesystem::path& model, const std::string& what);

}  // namespace voice
