/*
 * Checks that normalise_chunk scales samples in place until the largest magnitude equals the
 * volume, then clips to -1..1.
 */
#include <gtest/gtest.h>

#include "orvy_voice/engine/piper_voice.h"

namespace {

TEST(NormaliseChunkTest, Cases) {
    const struct {
        const char* name;
        std::vector<float> in;
        double volume;
        std::vector<float> out;
    } cases[] = {
        {"peak becomes the volume", {0.5f, -0.25f, 0.125f}, 1.0, {1.0f, -0.5f, 0.25f}},
        {"negative peak", {0.1f, -0.4f}, 0.5, {0.125f, -0.5f}},
        {"volume above 1 clips", {0.5f, -0.25f, 0.1f}, 2.0, {1.0f, -1.0f, 0.4f}},
        {"peak below 1e-8 is silence", {5e-9f, -5e-9f}, 1.0, {0.0f, 0.0f}},
        {"zero volume", {0.5f}, 0.0, {0.0f}},
        {"nothing", {}, 1.0, {}},
    };
    for (const auto& c : cases) {
        // A copy, since the call overwrites its argument and the table is const. At peak 0.5 and
        // volume 2 the factor is 4, so 0.1 becomes 0.4.
        auto samples = c.in;
        voice::normalise_chunk(samples, c.volume);
        EXPECT_EQ(samples, c.out) << c.name;
    }
}

}  // namespace
