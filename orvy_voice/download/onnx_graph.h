// The names of an ONNX model's graph inputs and outputs, read from the file's
// protocol-buffer encoding without loading the model: enough to tell a model
// from a web page or a cut-off file before an inference runtime sees it.
#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace voice {

struct OnnxGraphIo {
    std::set<std::string> inputs;
    std::set<std::string> outputs;
};

// The graph's input and output names of the ONNX model in `model`. ValueError
// "{what} is not an ONNX model" when the file is not a well-formed model
// message with an IR version and a graph; IOError when it cannot be read.
OnnxGraphIo read_onnx_graph_io(const std::filesystem::path& model, const std::string& what);

}  // namespace voice
