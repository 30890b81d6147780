#!/usr/bin/python3
"""Writes the tests' voice: a tiny model in Piper's voice format and its config.

    scripts/make_test_voice.py [OUT_DIR]     (default: tests/fixtures/voice)

It writes test_voice.onnx + test_voice.onnx.json (one speaker),
test_voice_2spk.onnx + .onnx.json (two speakers, so the model takes "sid")
and not_a_voice.onnx + .onnx.json (a valid model without a voice's inputs).
The model has the inputs and output of a real voice, and its audio makes the
engine's behaviour measurable instead of merely "some noise":

- every phoneme id lasts a whole number of 5 ms frames, times the length
  scale (rounded), so lengths grow with the length scale;
- speech phonemes are a 440 Hz tone (660 Hz for speaker 1), pad, space and
  punctuation are silence, stress and length marks take no time;
- the tone's amplitude is 0.5, so peak normalisation shows;
- the sample rate is 16000, so the Speaker's resampling to 22050 runs.

Durations per id, in frames: speech 12 (60 ms), space 10, comma, colon and
semicolon 30, sentence end 50 (250 ms), "^", "_", "$" and marks 0.

Uses Debian's python3-onnx and python3-numpy (the system interpreter).
"""

import json
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

RATE = 16000
FRAME = 80  # samples per frame: 5 ms at 16000 Hz
AMPLITUDE = 0.5
TONE_HZ = 440.0

PAD, BOS, EOS = "_", "^", "$"
PUNCTUATION = [" ", "!", "'", "(", ")", ",", "-", ".", ":", ";", "?"]
LETTERS = [chr(c) for c in range(ord("a"), ord("z") + 1)]
# The IPA symbols espeak-ng writes for the languages the tests use.
IPA = list("æçðøħŋœɐɑɒɓɔɕɗɘəɚɛɜɞɟɠɡɢɣɤɥɦɧɨɪɫɬɭɮɯɰɱɲɳɴɵɶɸɹɺɻɽɾʀʁʂʃʄʈʉʊʋʌʍʎʏʐʑʒʔʕʘʙʛʜʝʟʡʢβθχᵻⱱ")
MARKS = ["ˈ", "ˌ", "ː", "ˑ", "ʲ", "˞", "\u0303", "\u0329"]  # stress, length, nasal, syllabic

SILENCE_FRAMES = {" ": 10, ",": 30, ":": 30, ";": 30, "-": 0, "'": 0, "(": 0, ")": 0,
                  ".": 50, "?": 50, "!": 50}
SPEECH_FRAMES = 12


def symbols():
    """The phoneme list in id order: pad, start, end, punctuation, letters, IPA, marks."""
    return [PAD, BOS, EOS] + PUNCTUATION + LETTERS + IPA + MARKS


def tables(syms):
    frames, amp = [], []
    for s in syms:
        if s in (PAD, BOS, EOS) or s in MARKS:
            frames.append(0), amp.append(0.0)
        elif s in SILENCE_FRAMES:
            frames.append(SILENCE_FRAMES[s]), amp.append(0.0)
        else:
            frames.append(SPEECH_FRAMES), amp.append(1.0)
    return np.array(frames, dtype=np.float32), np.array(amp, dtype=np.float32)


def const(name, array):
    return helper.make_node("Constant", [], [name], value=numpy_helper.from_array(array, name))


def build_model(syms, speakers):
    frames, amp = tables(syms)
    f32, i64 = np.float32, np.int64
    nodes = [
        const("frames_table", frames),
        const("amp_table", amp),
        const("flat", np.array([-1], dtype=i64)),
        const("zero1", np.array([0], dtype=i64)),
        const("one_idx", np.array([1], dtype=i64)),
        const("axis0", np.array(0, dtype=i64)),
        const("zero_f", np.array(0.0, dtype=f32)),
        const("one_f", np.array(1.0, dtype=f32)),
        const("frame_f", np.array(float(FRAME), dtype=f32)),
        const("frame_shape", np.array([1, FRAME], dtype=i64)),
        const("out_shape", np.array([1, 1, -1], dtype=i64)),
        const("ax0", np.array([0], dtype=i64)),
        const("ax1", np.array([1], dtype=i64)),
        const("amplitude", np.array(AMPLITUDE, dtype=f32)),
        # The ids the model is told to read: input[0, :input_lengths[0]].
        helper.make_node("Reshape", ["input", "flat"], ["ids_all"]),
        helper.make_node("Slice", ["ids_all", "zero1", "input_lengths", "zero1"], ["ids"]),
        # Frames per phoneme: table x length scale, rounded.
        helper.make_node("Gather", ["frames_table", "ids"], ["base_frames"], axis=0),
        helper.make_node("Gather", ["scales", "one_idx"], ["length_scale"], axis=0),
        helper.make_node("Mul", ["base_frames", "length_scale"], ["scaled_frames"]),
        helper.make_node("Round", ["scaled_frames"], ["dur"]),
        helper.make_node("CumSum", ["dur", "axis0"], ["ends"]),
        helper.make_node("ReduceSum", ["dur"], ["total"], keepdims=0),
        # For every frame, the phoneme it belongs to: how many phonemes end at or before it.
        helper.make_node("Range", ["zero_f", "total", "one_f"], ["frame_no"]),
        helper.make_node("Unsqueeze", ["ends", "ax0"], ["ends_row"]),
        helper.make_node("Unsqueeze", ["frame_no", "ax1"], ["frame_col"]),
        helper.make_node("LessOrEqual", ["ends_row", "frame_col"], ["ended"]),
        helper.make_node("Cast", ["ended"], ["ended_f"], to=TensorProto.FLOAT),
        helper.make_node("ReduceSum", ["ended_f", "ax1"], ["which_f"], keepdims=0),
        helper.make_node("Cast", ["which_f"], ["which"], to=TensorProto.INT64),
        helper.make_node("Gather", ["amp_table", "ids"], ["ids_amp"], axis=0),
        helper.make_node("Gather", ["ids_amp", "which"], ["frame_amp"], axis=0),
        # Frames to samples, times the tone.
        helper.make_node("Unsqueeze", ["frame_amp", "ax1"], ["frame_amp_col"]),
        helper.make_node("Expand", ["frame_amp_col", "frame_shape"], ["sample_amp_2d"]),
        helper.make_node("Reshape", ["sample_amp_2d", "flat"], ["sample_amp"]),
        helper.make_node("Mul", ["total", "frame_f"], ["n_samples"]),
        helper.make_node("Range", ["zero_f", "n_samples", "one_f"], ["t"]),
        helper.make_node("Mul", ["t", "omega"], ["angle"]),
        helper.make_node("Sin", ["angle"], ["sine"]),
        helper.make_node("Mul", ["sine", "sample_amp"], ["gated"]),
        helper.make_node("Mul", ["gated", "amplitude"], ["wave"]),
        helper.make_node("Reshape", ["wave", "out_shape"], ["output"]),
    ]
    step = 2 * np.pi * TONE_HZ / RATE
    inputs = [
        helper.make_tensor_value_info("input", TensorProto.INT64, [1, "phonemes"]),
        helper.make_tensor_value_info("input_lengths", TensorProto.INT64, [1]),
        helper.make_tensor_value_info("scales", TensorProto.FLOAT, [3]),
    ]
    if speakers > 1:
        # Speaker n speaks a tone 1.5^n times higher.
        inputs.append(helper.make_tensor_value_info("sid", TensorProto.INT64, [1]))
        nodes[0:0] = [
            const("step", np.array(step, dtype=f32)),
            const("ratio", np.array(1.5, dtype=f32)),
            helper.make_node("Cast", ["sid"], ["sid_f"], to=TensorProto.FLOAT),
            helper.make_node("ReduceSum", ["sid_f"], ["sid_scalar"], keepdims=0),
            helper.make_node("Pow", ["ratio", "sid_scalar"], ["pitch"]),
            helper.make_node("Mul", ["step", "pitch"], ["omega"]),
        ]
    else:
        nodes.insert(0, const("omega", np.array(step, dtype=f32)))
    output = helper.make_tensor_value_info("output", TensorProto.FLOAT, [1, 1, "samples"])
    graph = helper.make_graph(nodes, "test_voice", inputs, [output])
    model = helper.make_model(graph, producer_name="ditmark make_test_voice",
                              opset_imports=[helper.make_opsetid("", 13)])
    model.ir_version = 8
    onnx.checker.check_model(model)
    return model


def config(syms, speakers):
    return {
        "dataset": "ditmark-test",
        "audio": {"sample_rate": RATE, "quality": "x_low"},
        "espeak": {"voice": "en-us"},
        "language": {"code": "en_US"},
        "inference": {"noise_scale": 0.667, "length_scale": 1, "noise_w": 0.8},
        "phoneme_type": "espeak",
        "phoneme_map": {},
        "phoneme_id_map": {s: [i] for i, s in enumerate(syms)},
        "num_symbols": len(syms),
        "num_speakers": speakers,
        "speaker_id_map": {} if speakers == 1 else {"alpha": 0, "beta": 1},
    }


def write(out_dir, name, speakers):
    syms = symbols()
    model = build_model(syms, speakers)
    onnx.save(model, os.path.join(out_dir, name + ".onnx"))
    with open(os.path.join(out_dir, name + ".onnx.json"), "w", encoding="utf-8") as f:
        json.dump(config(syms, speakers), f, ensure_ascii=False, indent=2)
        f.write("\n")


def write_not_a_voice(out_dir):
    x = helper.make_tensor_value_info("x", TensorProto.FLOAT, [1])
    y = helper.make_tensor_value_info("y", TensorProto.FLOAT, [1])
    graph = helper.make_graph([helper.make_node("Identity", ["x"], ["y"])], "not_a_voice", [x], [y])
    model = helper.make_model(graph, producer_name="ditmark make_test_voice",
                              opset_imports=[helper.make_opsetid("", 13)])
    model.ir_version = 8
    onnx.save(model, os.path.join(out_dir, "not_a_voice.onnx"))
    with open(os.path.join(out_dir, "not_a_voice.onnx.json"), "w", encoding="utf-8") as f:
        json.dump(config(symbols(), 1), f, ensure_ascii=False, indent=2)
        f.write("\n")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "tests", "fixtures", "voice")
    os.makedirs(out_dir, exist_ok=True)
    write(out_dir, "test_voice", 1)
    write(out_dir, "test_voice_2spk", 2)
    write_not_a_voice(out_dir)


if __name__ == "__main__":
    main()
