// Where a rendered lesson's audio goes, block by block: a WAV file, an MP3
// file, or the files of a job. A file is written through a temporary file
// beside it that is renamed into place only once it is complete; a failure
// or a cancel on the way removes the temporary file and leaves whatever was
// at the target before.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "base/files.h"
#include "orvy_voice/lesson_job.h"
#include "orvy_voice/mp3.h"
#include "orvy_voice/timeline.h"

namespace voice {

// What a sink learns before the audio.
struct LessonHeader {
    uint64_t samples = 0;  // the lesson's length, at morse::SAMPLE_RATE (0: not known yet)
    Tags tags;             // empty: no tag
    std::optional<Picture> cover;
    // What plays when: every card, and the pieces laid out so far (all of
    // them for a sink that needs the length).
    LessonTimeline timeline;
};

// What a sink wrote.
struct SinkReport {
    uintmax_t bytes = 0;
    bool cover_embedded = false;
};

class AudioSink {
  public:
    virtual ~AudioSink() = default;
    // Makes the output of a lesson described by `header`: prepares it, calls
    // `produce`, which hands every block of the lesson to write() in order,
    // and completes it. What `produce` throws, and every failure of the
    // output, leaves no partial output behind and passes on.
    virtual SinkReport accept(const LessonHeader& header, const std::function<void()>& produce) = 0;
    // The next block, while `produce` runs.
    virtual void write(std::span<const double> block) = 0;
    // Whether the sink needs the lesson's length before its audio (a WAV
    // header does). One that does not gets its first samples before the
    // lesson is laid out whole: header.samples is 0, and laid_out() brings
    // the pieces that are not in the header's timeline before their samples.
    virtual bool needs_length() const { return true; }
    virtual void laid_out(std::span<const TimelinePiece> /*pieces*/) {}
    // The files the sink writes, so that a render can refuse one that is
    // also an input; none for a sink that writes no file.
    virtual std::vector<std::filesystem::path> outputs() const { return {}; }
};

// A 16-bit mono WAV file. IOError when it cannot be written.
class WavFile : public AudioSink {
  public:
    explicit WavFile(std::filesystem::path path);
    SinkReport accept(const LessonHeader& header, const std::function<void()>& produce) override;
    void write(std::span<const double> block) override;
    std::vector<std::filesystem::path> outputs() const override { return {path_}; }

  private:
    std::filesystem::path path_;
    base::FileWriter* file_ = nullptr;  // while accept() runs
    std::optional<morse::WavWriter> writer_;
};

// A tagged MP3 file at `bitrate` kbps and `quality` (Mp3Encoder), with the
// header's tags and cover. It needs no length before the audio, so a lesson
// with a voice is said as it is written and the answers played go. IOError
// when it cannot be written.
class Mp3File : public AudioSink {
  public:
    Mp3File(std::filesystem::path path, int bitrate, Mp3Quality quality);
    SinkReport accept(const LessonHeader& header, const std::function<void()>& produce) override;
    void write(std::span<const double> block) override;
    std::vector<std::filesystem::path> outputs() const override { return {path_}; }
    bool needs_length() const override { return false; }

  private:
    std::filesystem::path path_;
    int bitrate_;
    Mp3Quality quality_;
    base::FileWriter* file_ = nullptr;  // while accept() runs
    std::optional<Mp3Encoder> encoder_;
};

// The files a job asks for, its WAV and its MP3, fed the same blocks; the
// report adds up their bytes. The MP3 is encoded at Mp3Quality::noisy when
// the job's band conditions add noise, fading or stations. It needs the length when it makes a WAV.
// ValueError "no output file" when it asks for none.
class JobFiles : public AudioSink {
  public:
    explicit JobFiles(const LessonJob& job);
    SinkReport accept(const LessonHeader& header, const std::function<void()>& produce) override;
    void write(std::span<const double> block) override;
    std::vector<std::filesystem::path> outputs() const override;
    bool needs_length() const override { return wav_.has_value(); }

  private:
    std::optional<WavFile> wav_;
    std::optional<Mp3File> mp3_;
};

}  // namespace voice
