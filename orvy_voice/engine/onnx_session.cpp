/*
 * Loads a voice model once and then turns phoneme ids into audio samples with it. The constructor
 * builds the session, checks the model's input and output names, and notes whether a speaker id is
 * among them. infer() depends on both steps: it feeds tensors by fixed names and adds the speaker
 * id only when that note says so. Failures of the load and of a run are rethrown as
 * base::RuntimeError.
 */
#include "orvy_voice/engine/onnx_session.h"

#include <onnxruntime_cxx_api.h>

#include <algorithm>
#include <array>
#include <new>
#include <set>
#include <string>

#include "base/errors.h"
#include "base/files.h"
#include "orvy_voice/download/voice_check.h"

namespace voice {

namespace {

// One environment for the process, never destroyed: ONNX Runtime's global
// state must outlive every session, also sessions that static objects own.
// Its log goes nowhere: it writes to the terminal with colour codes and its
// own figures, while every failure it logs also comes back as an error that
// the calls below put in the program's own words.
Ort::Env& ort_env() {
    static Ort::Env* env = new Ort::Env(
        ORT_LOGGING_LEVEL_FATAL, "ditmark",
        [](void*, OrtLoggingLevel, const char*, const char*, const char*, const char*) {}, nullptr);
    return *env;
}

// An ONNX Runtime failure in the program's words: the runtime's own text
// names its internals (arena sizes, kernel and node names).
std::string engine_failure(const Ort::Exception& e) {
    // The runtime has no separate code for a lack of memory, so that case is read from its text;
    // the stem "allocat" matches both "allocate" and "allocation".
    const std::string text = e.what();
    if (e.GetOrtErrorCode() == ORT_NOT_IMPLEMENTED) return "the engine cannot run this model";
    if (text.find("allocat") != std::string::npos || text.find("memory") != std::string::npos)
        return "not enough memory";
    return "the engine reported error " + std::to_string(static_cast<int>(e.GetOrtErrorCode()));
}

// A set, so the order in which the model declares its inputs or outputs does not matter to the
// caller. Each name is an owning pointer that lives until the end of the insert statement, by
// which time the set has its own copy.
std::set<std::string> names(const Ort::Session& session, bool inputs) {
    Ort::AllocatorWithDefaultOptions allocator;
    std::set<std::string> out;
    const size_t count = inputs ? session.GetInputCount() : session.GetOutputCount();
    for (size_t i = 0; i < count; ++i)
        out.insert(inputs ? session.GetInputNameAllocated(i, allocator).get()
                          : session.GetOutputNameAllocated(i, allocator).get());
    return out;
}

}  // namespace

// Keeps the ONNX Runtime types out of the header. The session starts null because the real one is
// moved in only after the path check.
struct OnnxVoiceSession::State {
    Ort::Session session{nullptr};
    bool takes_sid = false;
};

OnnxVoiceSession::OnnxVoiceSession(const std::filesystem::path& model_path)
    : state_(std::make_unique<State>()) {
    // With an error code the call does not throw: a path that cannot be examined is reported as
    // not found too.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(model_path, ec))
        throw base::IOError("voice model not found: " + base::display(model_path));
    try {
        Ort::SessionOptions options;
        options.SetIntraOpNumThreads(2);
        options.SetInterOpNumThreads(1);
        options.SetGraphOptimizationLevel(GraphOptimizationLevel::ORT_ENABLE_ALL);
        state_->session = Ort::Session(ort_env(), model_path.c_str(), options);
    } catch (const Ort::Exception& e) {
        // These two codes mean that the file's content is at fault; other failures go through
        // engine_failure().
        throw base::RuntimeError(
            "cannot load voice model " + base::display(model_path) + ": " +
            (e.GetOrtErrorCode() == ORT_INVALID_PROTOBUF || e.GetOrtErrorCode() == ORT_INVALID_GRAPH
                 ? std::string("it is not a model the engine can read")
                 : engine_failure(e)));
    } catch (const std::bad_alloc&) {
        throw base::RuntimeError("cannot load voice model " + base::display(model_path) +
                                 ": not enough memory");
    }
    // Must come before any run, since infer() passes its tensors under these names without looking
    // them up again.
    const auto inputs = names(state_->session, true);
    check_voice_model_io(inputs, names(state_->session, false), base::display(model_path));
    state_->takes_sid = inputs.contains("sid");
}

// Defined here because unique_ptr can delete State only where the type is complete.
OnnxVoiceSession::~OnnxVoiceSession() = default;

bool OnnxVoiceSession::takes_speaker_id() const {
    return state_->takes_sid;
}

std::vector<float> OnnxVoiceSession::infer(const std::vector<int64_t>& ids, float noise_scale,
                                           float length_scale, float noise_w, int64_t speaker_id) {
    try {
        const auto memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
        // ONNX Runtime takes non-const buffers even for inputs it only reads.
        std::vector<int64_t> input = ids;
        // The tensors point into input, lengths, scales and sid without copying them, so these
        // must stay alive and unmoved until Run() returns. Fifty ids give an input of shape {1,
        // 50} and a length of {50}.
        std::array<int64_t, 1> lengths{static_cast<int64_t>(ids.size())};
        // The model tells the three apart by position alone, so a swap would compile and run but
        // change the speech.
        std::array<float, 3> scales{noise_scale, length_scale, noise_w};
        std::array<int64_t, 1> sid{speaker_id};
        const std::array<int64_t, 2> input_shape{1, static_cast<int64_t>(ids.size())};
        const std::array<int64_t, 1> one{1}, three{3};

        std::vector<Ort::Value> values;
        values.push_back(Ort::Value::CreateTensor<int64_t>(memory, input.data(), input.size(),
                                                           input_shape.data(), input_shape.size()));
        values.push_back(
            Ort::Value::CreateTensor<int64_t>(memory, lengths.data(), 1, one.data(), 1));
        values.push_back(
            Ort::Value::CreateTensor<float>(memory, scales.data(), 3, three.data(), 1));
        // The names are literals, so each view ends in a NUL.
        std::vector<const char*> input_names;
        // Run() pairs name i with value i, so VOICE_MODEL_INPUTS must list ids, lengths and scales
        // in the order they were pushed above.
        for (const auto name : VOICE_MODEL_INPUTS)
            input_names.push_back(name.data());
        // ONNX Runtime rejects an input name that the model does not declare.
        if (state_->takes_sid) {
            values.push_back(
                Ort::Value::CreateTensor<int64_t>(memory, sid.data(), 1, one.data(), 1));
            input_names.push_back("sid");
        }
        const char* output_name = VOICE_MODEL_OUTPUT.data();
        auto outputs = state_->session.Run(Ort::RunOptions{nullptr}, input_names.data(),
                                           values.data(), values.size(), &output_name, 1);
        const auto info = outputs.front().GetTensorTypeAndShapeInfo();
        // Checked before the data is read, because GetTensorData only reinterprets the buffer.
        if (info.GetElementType() != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT)
            throw base::RuntimeError("the voice model's output is not float32 audio");
        const float* data = outputs.front().GetTensorData<float>();
        // The count is the product of the dimensions, so {1, 1, 1, 22050} gives 22050 samples.
        // They are copied because the buffer belongs to outputs, which ends with this block.
        return std::vector<float>(data, data + info.GetElementCount());
    } catch (const Ort::Exception& e) {
        throw base::RuntimeError("voice model failed: " + engine_failure(e));
    } catch (const std::bad_alloc&) {
        throw base::RuntimeError("voice model failed: not enough memory");
    }
}

}  // namespace voice
