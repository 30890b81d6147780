#include "orvy_gui/audio/player.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <cstring>
#include <vector>

#include "base/errors.h"
#include "orvy_gui/jobs/background_job.h"

namespace gui {

namespace {

constexpr int TICK_MS = 100;
// How often the player looks for the first samples, to hand them on at once.
constexpr int FIRST_SAMPLES_MS = 5;

QAudioFormat lesson_format() {
    QAudioFormat format;
    format.setSampleRate(morse::SAMPLE_RATE);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

// The computer's sound output, pulling from the device it is given.
class SoundOutput : public AudioOutput {
  public:
    explicit SoundOutput(const QAudioDevice& device) : sink_(device, lesson_format()) {}
    void start(QIODevice* source) override { sink_.start(source); }
    void stop() override {
        sink_.reset();  // what it holds is not played
        sink_.stop();
    }
    uint64_t played() const override {
        return static_cast<uint64_t>(sink_.processedUSecs()) * morse::SAMPLE_RATE / 1000000;
    }
    bool idle() const override { return sink_.state() == QAudio::IdleState; }

  private:
    QAudioSink sink_;
};

}  // namespace

std::unique_ptr<AudioOutput> sound_output() {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return nullptr;
    return std::make_unique<SoundOutput>(device);
}

// The lesson's samples as the bytes an output pulls: what the render has
// made so far, never waiting for more. Unbuffered, so that once the stream is
// drained every sample has reached the output: a buffer of QIODevice's own
// would hold the lesson's last samples back from a player that then stops.
class Player::Device : public QIODevice {
  public:
    explicit Device(std::shared_ptr<voice::PlaybackSink> stream) : stream_(std::move(stream)) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    bool atEnd() const override { return stream_->drained(); }
    qint64 bytesAvailable() const override {
        return static_cast<qint64>(stream_->buffered()) * 2 + QIODevice::bytesAvailable();
    }

  protected:
    qint64 readData(char* data, qint64 max) override {
        samples_.resize(static_cast<size_t>(max / 2));
        const size_t n = stream_->read(samples_);
        std::memcpy(data, samples_.data(), n * 2);
        return static_cast<qint64>(n * 2);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    std::shared_ptr<voice::PlaybackSink> stream_;
    std::vector<int16_t> samples_;
};

Player::Player(std::shared_ptr<const voice::LessonData> data, OutputMaker make_output,
               QObject* parent)
    : QObject(parent),
      renderer_(std::make_shared<voice::LessonRenderer>(std::move(data))),
      make_output_(std::move(make_output)) {
    connect(&ticker_, &QTimer::timeout, this, &Player::tick);
}

Player::~Player() {
    stop();
    wait();
}

void Player::wait() {
    for (BackgroundJob* job : findChildren<BackgroundJob*>(Qt::FindDirectChildrenOnly)) {
        job->cancel();
        job->wait();
    }
}

void Player::set_data(std::shared_ptr<const voice::LessonData> data) {
    // A worker still ending keeps the renderer it has.
    renderer_ = std::make_shared<voice::LessonRenderer>(std::move(data));
}

void Player::play(const voice::LessonJob& job) {
    stop();
    output_ = make_output_();
    if (!output_) {
        emit message(NO_AUDIO_OUTPUT);
        emit finished();
        return;
    }
    stop_ = std::stop_source();
    stream_ = std::make_shared<voice::PlaybackSink>(stop_.get_token());
    ++*running_;
    // The worker before this one may still be ending: this one waits for it,
    // so that one renderer is never used by two threads.
    std::shared_future<void> before;
    if (job_) {
        before = job_->ended();
        // It goes once it has ended and said all it had to say.
        BackgroundJob* old = job_;
        if (old->running()) {
            connect(old, &BackgroundJob::finished, old, &QObject::deleteLater);
        } else {
            old->deleteLater();
        }
    }
    job_ = new BackgroundJob(
        "Play",
        [job, before, renderer = renderer_, stream = stream_,
         running = running_](const JobLink& link) -> std::any {
            if (before.valid()) before.wait();
            try {
                renderer->render_lesson(job, *stream, {}, link.stop());
            } catch (const base::Cancelled&) {
            } catch (const base::Error& e) {
                link.say("Play: " + std::string(e.kind()) + ": " + e.what());
            } catch (const std::exception& e) {
                link.say(std::string("Play: ") + e.what());
            }
            stream->end();
            --*running;
            return {};
        },
        this, stop_);
    connect(job_, &BackgroundJob::said, this, &Player::message);
    device_ = std::make_unique<Device>(stream_);
    // The output starts once there is something to play: one that found
    // nothing at its first pull would begin with an underrun.
    started_ = false;
    ticker_.start(FIRST_SAMPLES_MS);
}

void Player::stop() {
    if (!output_) return;
    if (job_) job_->cancel();
    ticker_.stop();
    output_->stop();
    output_.reset();
    device_.reset();
    stream_.reset();
    emit finished();
}

void Player::tick() {
    if (!output_) return;
    if (!started_) {
        if (stream_->drained()) return stop();  // failed before any audio
        if (stream_->buffered() == 0) return;
        output_->start(device_.get());
        started_ = true;
        ticker_.setInterval(TICK_MS);
    }
    const uint64_t played = output_->played();
    const auto card = stream_->card_at(played);
    emit position(card ? static_cast<int>(*card) : -1,
                  static_cast<double>(played) / morse::SAMPLE_RATE);
    if (stream_->drained() && output_->idle()) stop();
}

}  // namespace gui
