/*
 * Tests the two checks a voice's files go through: one reads the input and output names from the
 * graph of an ONNX model and compares them with what the engine needs, the other reads the JSON
 * config. The graph tests feed fixtures and damaged bytes through files in a temporary folder,
 * while the test of required names passes plain sets and needs no model. Errors are compared by
 * their text, which carries the display name given by the caller and not the path on disk.
 */
#include "orvy_voice/download/voice_check.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "orvy_voice/download/onnx_graph.h"
#include "tests/orvy_voice/download/test_voice.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::fixtures;
using testing_support::TempDir;
using testing_support::write_bytes;

using Names = std::set<std::string>;

// The names come back as sets, so their order in the graph does not matter here. The two-speaker
// model differs from the plain one by the extra input "sid".
TEST(OnnxGraphIo, NamesOfTheTestModels) {
    const struct {
        const char* file;
        Names inputs, outputs;
    } cases[] = {
        {"test_voice.onnx", {"input", "input_lengths", "scales"}, {"output"}},
        {"test_voice_2spk.onnx", {"input", "input_lengths", "scales", "sid"}, {"output"}},
        {"not_a_voice.onnx", {"x"}, {"y"}},
    };
    for (const auto& c : cases) {
        const auto io = voice::read_onnx_graph_io(fixtures() / "voice" / c.file, c.file);
        EXPECT_EQ(io.inputs, c.inputs) << c.file;
        EXPECT_EQ(io.outputs, c.outputs) << c.file;
    }
}

// Bytes that are no model, however they came: pages, other formats, and a
// real model cut short or with something after its end.
TEST(OnnxGraphIo, WhatIsNoModelIsRefused) {
    const std::string model = test_voice::model();
    // Most cases spoil the same sound model in one place, so a refusal can be put down to that one
    // change. For "a length past the end" the varint ff ff 03 gives 127 + 127 * 128 + 3 * 16384 =
    // 65535 bytes, and none follow.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a web page", "<html><body>Sign in</body></html>"},
        {"JSON", R"({"error": "not found"})"},
        {"nothing", ""},
        {"one byte", model.substr(0, 1)},
        {"cut in the graph", model.substr(0, model.size() / 2)},
        {"cut by one byte", model.substr(0, model.size() - 1)},
        {"a stray byte after it", model + "\x01"},
        {"a group field", model + "\x0b"},
        {"no graph", "\x08\x07"},  // only an IR version
        {"no IR version", model.substr(2)},
        {"a length past the end", "\x08\x07\x3a\xff\xff\x03"},
        {"a varint without end", "\x08\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01"},
    };
    ASSERT_EQ(model.substr(0, 2), "\x08\x08");  // the cases above rely on its IR version first
    TempDir tmp;
    for (const auto& c : cases) {
        write_bytes(tmp / "m.onnx", c.bytes);
        try {
            // The file is called m.onnx and the display name NAME.onnx, so the expected text also
            // shows which of the two the error uses.
            voice::read_onnx_graph_io(tmp / "m.onnx", "NAME.onnx");
            ADD_FAILURE() << c.what << ": no error";
        } catch (const base::ValueError& e) {
            EXPECT_EQ(std::string(e.what()), "NAME.onnx is not an ONNX model") << c.what;
        }
    }
}

// The 300000 bytes are nearly all padding in the unknown field, so the reader has to step over a
// three-byte length and everything it covers to reach a clean end.
TEST(VoiceCheck, FieldsNoReaderKnowsAreSkipped) {
    TempDir tmp;
    write_bytes(tmp / "big.onnx", test_voice::model_of_size(300000));
    EXPECT_NO_THROW(voice::check_voice_model(tmp / "big.onnx", "big.onnx"));
}

// Each refused case lacks just one name, so its message has one possible answer. Names beyond the
// required ones, such as "sid" or "extra", do no harm.
TEST(VoiceCheck, TheEnginesInputsAndOutputAreRequired) {
    const Names all{"input", "input_lengths", "scales"};
    const struct {
        Names inputs, outputs;
        std::string message;  // empty: accepted
    } cases[] = {
        {all, {"output"}, ""},
        {{"input", "input_lengths", "scales", "sid"}, {"output", "extra"}, ""},
        {{"input_lengths", "scales"},
         {"output"},
         "V is not a Piper voice model: it has no input \"input\""},
        {{"input", "scales"},
         {"output"},
         "V is not a Piper voice model: it has no input \"input_lengths\""},
        {{"input", "input_lengths"},
         {"output"},
         "V is not a Piper voice model: it has no input \"scales\""},
        {all, {"audio"}, "V is not a Piper voice model: it has no output \"output\""},
    };
    // An error comes back as its class name, a colon and its message, and "no error" stands for a
    // normal return, so one comparison covers both outcomes.
    for (const auto& c : cases)
        EXPECT_EQ(testing_support::error_of(
                      [&] { voice::check_voice_model_io(c.inputs, c.outputs, "V"); }),
                  c.message.empty() ? "no error" : "ValueError: " + c.message);
}

TEST(VoiceCheck, TheConfigIsReadAsTheEngineReadsIt) {
    TempDir tmp;
    const struct {
        std::string bytes;
        std::string message;  // its start; empty: accepted
    } cases[] = {
        {test_voice::config(), ""},
        {"<html></html>", "ValueError: malformed JSON in C.json: "},
        {"[]", "ValueError: voice config C.json: not a JSON object"},
        {R"({"phoneme_id_map": {}})", "ValueError: voice config C.json: phoneme_id_map is missing"},
        {R"({"phoneme_type": "text", "phoneme_id_map": {"a": [1]}})",
         "ValueError: voice config C.json: phoneme type 'text' is not supported"},
    };
    for (const auto& c : cases) {
        write_bytes(tmp / "c.json", c.bytes);
        const std::string error =
            testing_support::error_of([&] { voice::check_voice_config(tmp / "c.json", "C.json"); });
        // Only the start is compared for refusals, because the text after "malformed JSON in
        // C.json: " is the parser's own detail.
        if (c.message.empty())
            EXPECT_EQ(error, "no error");
        else
            EXPECT_TRUE(error.starts_with(c.message)) << error;
    }
}

}  // namespace
