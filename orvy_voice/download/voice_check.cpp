/*
 * Judges a voice's two files without running the model: the config by putting it through the
 * parser the engine uses, the model by comparing its graph's names with those the engine feeds and
 * reads. A file passes when nothing is thrown.
 */
#include "orvy_voice/download/voice_check.h"

#include "base/errors.h"
#include "base/files.h"
#include "base/json_file.h"
#include "orvy_voice/download/onnx_graph.h"
#include "orvy_voice/download/voice_config.h"

namespace voice {

void check_voice_model_io(const std::set<std::string>& inputs, const std::set<std::string>& outputs,
                          const std::string& what) {
    // Extra inputs are let through. The first missing name in the array's order is the one
    // reported.
    for (const auto required : VOICE_MODEL_INPUTS)
        if (!inputs.contains(std::string(required)))
            throw base::ValueError(what + " is not a Piper voice model: it has no input \"" +
                                   std::string(required) + "\"");
    if (!outputs.contains(std::string(VOICE_MODEL_OUTPUT)))
        throw base::ValueError(what + " is not a Piper voice model: it has no output \"" +
                               std::string(VOICE_MODEL_OUTPUT) + "\"");
}

void check_voice_config(const std::filesystem::path& config, const std::string& what) {
    // The parsed config is dropped, as only a thrown error matters here.
    parse_voice_config(base::parse_json(base::read_file(config, base::MAX_TEXT_FILE_BYTES), what),
                       what);
}

void check_voice_model(const std::filesystem::path& model, const std::string& what) {
    const OnnxGraphIo io = read_onnx_graph_io(model, what);
    check_voice_model_io(io.inputs, io.outputs, what);
}

}  // namespace voice
