// A sink that keeps everything the pipeline hands it: the header with the
// whole layout, and the samples as they were before any file's conversion.
#pragma once

#include <functional>
#include <span>

#include "orvy_voice/render_lesson.h"
#include "orvy_voice/sinks.h"
#include "tests/support/lesson_fixture.h"

namespace testing_support {

class Recorder : public voice::AudioSink {
  public:
    voice::LessonHeader header;
    morse::Samples samples;
    voice::SinkReport accept(const voice::LessonHeader& h,
                             const std::function<void()>& produce) override {
        header = h;
        produce();
        return {};
    }
    void write(std::span<const double> block) override {
        samples.insert(samples.end(), block.begin(), block.end());
    }
};

// The job rendered from the fixture lesson data into a Recorder.
inline Recorder rendered(const voice::LessonJob& job) {
    voice::LessonRenderer renderer(fixture_lesson_data());
    Recorder sink;
    renderer.render_lesson(job, sink);
    return sink;
}

}  // namespace testing_support
