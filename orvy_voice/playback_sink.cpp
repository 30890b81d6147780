/*
 * Hands samples from a rendering thread to a playing one through a ring buffer. One mutex guards
 * the ring, its counters, the end flag and the timeline; write() sleeps on room_ until read()
 * frees space or stop is requested. end() has to come after the last write(), since drained()
 * relies on its flag.
 */
#include "orvy_voice/playback_sink.h"

#include <algorithm>

#include "base/errors.h"

namespace voice {

// With no slots, write() would wait until stopped and the index arithmetic would divide by zero.
PlaybackSink::PlaybackSink(std::stop_token stop, size_t capacity)
    : stop_(std::move(stop)), ring_(std::max<size_t>(1, capacity)) {}

SinkReport PlaybackSink::accept(const LessonHeader& header, const std::function<void()>& produce) {
    {
        const std::lock_guard lock(mutex_);
        timeline_ = header.timeline;
    }
    // Runs unlocked, because write() and laid_out() take the same non-recursive mutex.
    produce();
    return {};
}

void PlaybackSink::laid_out(std::span<const TimelinePiece> pieces) {
    const std::lock_guard lock(mutex_);
    if (!timeline_) return;
    timeline_->pieces.insert(timeline_->pieces.end(), pieces.begin(), pieces.end());
    for (const TimelinePiece& piece : pieces)
        timeline_->total += piece.length;
}

void PlaybackSink::end() {
    const std::lock_guard lock(mutex_);
    ended_ = true;
}

void PlaybackSink::write(std::span<const double> block) {
    while (!block.empty()) {
        std::unique_lock lock(mutex_);
        // While there is room this succeeds even after a stop request; only a full ring then
        // throws.
        if (!room_.wait(lock, stop_, [&] { return size_ < ring_.size(); }))
            throw base::Cancelled("cancelled");
        const size_t n = std::min(block.size(), ring_.size() - size_);
        // With 8 slots, head_ 6 and size_ 3, writing starts at (6 + 3) % 8 = 1.
        for (size_t i = 0; i < n; ++i)
            ring_[(head_ + size_ + i) % ring_.size()] = morse::to_pcm16(block[i]);
        size_ += n;
        block = block.subspan(n);
    }
}

size_t PlaybackSink::read(std::span<int16_t> out) {
    size_t n = 0;
    {
        const std::lock_guard lock(mutex_);
        n = std::min(out.size(), size_);
        for (size_t i = 0; i < n; ++i)
            out[i] = ring_[(head_ + i) % ring_.size()];
        head_ = (head_ + n) % ring_.size();
        size_ -= n;
        read_ += n;
    }
    if (n > 0) room_.notify_all();
    return n;
}

bool PlaybackSink::drained() const {
    const std::lock_guard lock(mutex_);
    return ended_ && size_ == 0;
}

size_t PlaybackSink::buffered() const {
    const std::lock_guard lock(mutex_);
    return size_;
}

std::optional<LessonTimeline> PlaybackSink::timeline() const {
    const std::lock_guard lock(mutex_);
    return timeline_;
}

std::optional<size_t> PlaybackSink::card_at(uint64_t sample) const {
    const std::lock_guard lock(mutex_);
    return timeline_ ? timeline_->card_at(sample) : std::nullopt;
}

uint64_t PlaybackSink::samples_read() const {
    const std::lock_guard lock(mutex_);
    return read_;
}

}  // namespace voice
