/*
 * Writes a lesson's sample blocks to a WAV file, an MP3 file or both. accept() opens the output,
 * builds the writer or encoder on its stream and runs `produce`, which calls back into write() for
 * each block; then the format is finished and the file closed. The stream pointer and the writer
 * are members only so that write() can reach them, so write() must not be called outside
 * `produce`. With both files, one accept() runs inside the other.
 */
#include "orvy_voice/sinks.h"

#include "base/errors.h"
#include "base/files.h"

namespace voice {

namespace fs = std::filesystem;

namespace {

// Writes `path` through base::replace_file: `fill` writes the open file;
// every failure names the system's reason. Returns the bytes written.
uintmax_t write_file(const fs::path& path, const std::function<void(base::FileWriter&)>& fill) {
    uintmax_t bytes = 0;
    base::replace_file(path, [&](const fs::path& tmp) {
        base::FileWriter out(tmp, path);
        fill(out);
        // The position after `fill` is taken as the file's size, so `fill` must leave the stream
        // at its end. It is asked before close(), while the stream can still tell it.
        bytes = static_cast<uintmax_t>(out.stream().tellp());
        out.close();
    });
    return bytes;
}

}  // namespace

WavFile::WavFile(fs::path path) : path_(std::move(path)) {}

SinkReport WavFile::accept(const LessonHeader& header, const std::function<void()>& produce) {
    SinkReport report;
    report.bytes = write_file(path_, [&](base::FileWriter& out) {
        file_ = &out;
        // The length goes in before the first sample, which is why a WAV needs a laid-out lesson.
        writer_.emplace(out.stream(), header.samples, morse::SAMPLE_RATE);
        produce();
        writer_->finish();
    });
    // The FileWriter these used lived inside write_file() and is gone by now.
    writer_.reset();
    file_ = nullptr;
    return report;
}

void WavFile::write(std::span<const double> block) {
    writer_->write(block);
    file_->check();
}

Mp3File::Mp3File(fs::path path, int bitrate, Mp3Quality quality)
    : path_(std::move(path)), bitrate_(bitrate), quality_(quality) {}

SinkReport Mp3File::accept(const LessonHeader& header, const std::function<void()>& produce) {
    SinkReport report;
    report.bytes = write_file(path_, [&](base::FileWriter& out) {
        file_ = &out;
        encoder_.emplace(out.stream(), bitrate_, morse::SAMPLE_RATE, quality_);
        // The tag goes ahead of the audio, and is checked at once so that a failed write ends the
        // job before `produce` starts its long work.
        encoder_->write_tag(header.tags, header.cover ? &*header.cover : nullptr);
        out.check();
        produce();
        encoder_->finish();
    });
    encoder_.reset();
    file_ = nullptr;
    // Empty tags mean no tag is written, and so no place for a picture: a cover alone does not
    // count as embedded.
    report.cover_embedded = header.cover && !header.tags.empty();
    return report;
}

void Mp3File::write(std::span<const double> block) {
    encoder_->write(block);
    file_->check();
}

JobFiles::JobFiles(const LessonJob& job) {
    if (job.wav.empty() && job.mp3.empty()) throw base::ValueError("no output file");
    if (!job.wav.empty()) wav_.emplace(job.wav);
    if (!job.mp3.empty())
        mp3_.emplace(job.mp3, job.bitrate,
                     job.conditions.clean() ? Mp3Quality::best : Mp3Quality::noisy);
}

SinkReport JobFiles::accept(const LessonHeader& header, const std::function<void()>& produce) {
    // The constructor refused a job with neither file, so without a WAV there is an MP3.
    if (!wav_) return mp3_->accept(header, produce);
    if (!mp3_) return wav_->accept(header, produce);
    // The MP3 is made inside the WAV's making: one pass of the audio feeds both.
    SinkReport mp3;
    // `mp3` is filled in by the inner call, so it may be read only once the outer accept() has
    // returned.
    SinkReport both = wav_->accept(header, [&] { mp3 = mp3_->accept(header, produce); });
    both.bytes += mp3.bytes;
    both.cover_embedded = mp3.cover_embedded;
    return both;
}

void JobFiles::write(std::span<const double> block) {
    if (wav_) wav_->write(block);
    if (mp3_) mp3_->write(block);
}

std::vector<fs::path> JobFiles::outputs() const {
    std::vector<fs::path> files;
    if (wav_) files.push_back(wav_->outputs().front());
    if (mp3_) files.push_back(mp3_->outputs().front());
    return files;
}

}  // namespace voice
