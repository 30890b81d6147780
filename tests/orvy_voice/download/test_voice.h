// The test voice of tests/fixtures/voice, and models of it made to a size.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/support.h"

namespace test_voice {

inline std::string model() {
    return testing_support::read_bytes(testing_support::fixtures() / "voice" / "test_voice.onnx");
}

inline std::string config() {
    return testing_support::read_bytes(testing_support::fixtures() / "voice" /
                                       "test_voice.onnx.json");
}

// The test voice's model grown to `size` bytes by a field that no reader of
// ONNX knows (number 99), which every reader skips: still a sound model.
inline std::string model_of_size(std::uint64_t size) {
    std::string bytes = model();
    const auto varint = [](std::uint64_t n) {
        std::string out;
        for (; n >= 0x80; n >>= 7)
            out += static_cast<char>((n & 0x7f) | 0x80);
        return out + static_cast<char>(n);
    };
    const std::string tag = varint(99 << 3 | 2);
    // The length's own size depends on the length: the one that fits.
    for (std::uint64_t length_size = 1;; ++length_size) {
        const std::uint64_t pad = size - bytes.size() - tag.size() - length_size;
        if (varint(pad).size() == length_size)
            return bytes + tag + varint(pad) + std::string(pad, '\0');
    }
}

}  // namespace test_voice
