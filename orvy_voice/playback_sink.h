// A lesson played while it is rendered: the pipeline writes into a bounded
// buffer of 16-bit samples (the conversion of a WAV file, so what is played
// is the file's audio) and a player drains it without ever waiting. The
// render waits while the buffer is full, so memory stays at the buffer's
// size, and it ends with base::Cancelled once `stop` is requested.
//
//   std::stop_source stop;
//   voice::PlaybackSink sink(stop.get_token());
//   std::jthread worker([&] {
//       try { renderer.render_lesson(job, sink, {}, stop.get_token()); } catch (...) { ... }
//       sink.end();
//   });
//   int16_t out[512];
//   size_t n = sink.read(out);          // on the player's thread, never blocks
//   if (sink.drained()) { /* all played */ }
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "orvy_voice/sinks.h"

namespace voice {

class PlaybackSink : public AudioSink {
  public:
    // A buffer of `capacity` samples (at least 1): enough to go on playing
    // while the render says the next batch of answers.
    explicit PlaybackSink(std::stop_token stop, size_t capacity = 4 * morse::SAMPLE_RATE);

    // The render's side. The lesson is laid out as it is read, so the first
    // samples come before later answers are said. accept() keeps the
    // header's timeline and laid_out() adds to it; write() waits for room,
    // and throws base::Cancelled once stop is requested.
    SinkReport accept(const LessonHeader& header, const std::function<void()>& produce) override;
    void write(std::span<const double> block) override;
    bool needs_length() const override { return false; }
    void laid_out(std::span<const TimelinePiece> pieces) override;
    // Marks the end of the lesson, however the render ended (what is in the
    // buffer still plays after a failure).
    void end();

    // The player's side, from any one thread: the next samples into `out`,
    // as many as are there (0 when none is yet); never waits.
    size_t read(std::span<int16_t> out);
    // True once the lesson has ended (or failed) and every sample was read.
    bool drained() const;
    // Samples waiting to be read.
    size_t buffered() const;
    // The lesson's timeline as far as it is laid out, once its header came.
    std::optional<LessonTimeline> timeline() const;
    // LessonTimeline::card_at() on it; none before the header.
    std::optional<size_t> card_at(uint64_t sample) const;
    // Samples read so far.
    uint64_t samples_read() const;

  private:
    std::stop_token stop_;
    mutable std::mutex mutex_;
    std::condition_variable_any room_;
    std::vector<int16_t> ring_;
    size_t head_ = 0;  // next sample to read
    size_t size_ = 0;  // samples held
    bool ended_ = false;
    uint64_t read_ = 0;
    std::optional<LessonTimeline> timeline_;
};

}  // namespace voice
