// Play: a lesson heard through the computer's sound output while it is
// rendered, through the same pipeline as its file (render_lesson into a
// voice::PlaybackSink), from its first card. A background job renders; the
// sound output pulls the samples on the UI thread, which never waits for the
// job. Nothing is written to disk.
//
//   auto* player = new gui::Player(data, gui::sound_output, parent);
//   QObject::connect(player, &gui::Player::position, show_card_and_time);
//   QObject::connect(player, &gui::Player::message, log_line);
//   player->play(job);   // plays the job; a job playing before is stopped
//   player->stop();      // silent at once
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include "orvy_voice/lesson_data.h"
#include "orvy_voice/lesson_job.h"
#include "orvy_voice/playback_sink.h"
#include "orvy_voice/render_lesson.h"

class QIODevice;

namespace gui {

class BackgroundJob;

// Where the player's samples go: 16-bit mono at morse::SAMPLE_RATE, pulled
// from a device on the UI thread.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // Starts pulling from `source`, which stays valid until stop().
    virtual void start(QIODevice* source) = 0;
    // Silent at once; pulls no more.
    virtual void stop() = 0;
    // Samples heard so far since start().
    virtual uint64_t played() const = 0;
    // True when it has nothing left to play of what it pulled.
    virtual bool idle() const = 0;
};

// The computer's default sound output (QAudioSink); null when there is none
// (QMediaDevices::defaultAudioOutput() is null, as on a server or in CI).
std::unique_ptr<AudioOutput> sound_output();

// "No audio output was found": what Play says without a sound output.
inline constexpr const char* NO_AUDIO_OUTPUT = "No audio output was found";

class Player : public QObject {
    Q_OBJECT

  public:
    using OutputMaker = std::function<std::unique_ptr<AudioOutput>()>;

    // Plays lessons of `data` through what `make_output` makes, one for each
    // play (sound_output() in the window, a recording in tests).
    Player(std::shared_ptr<const voice::LessonData> data, OutputMaker make_output,
           QObject* parent = nullptr);
    // Stops, and waits for the worker (within half a second).
    ~Player() override;

    // Plays lessons of `data` from the next play on (after the lesson data
    // was installed or updated); the loaded voice is loaded again.
    void set_data(std::shared_ptr<const voice::LessonData> data);

    // Stops what plays and plays `job` from its first card; without a sound
    // output, says NO_AUDIO_OUTPUT and plays nothing.
    void play(const voice::LessonJob& job);
    // Ends the playing at once; the worker ends on its own, in the background.
    void stop();
    // Waits until every worker of this player has ended (after stop()).
    void wait();
    bool playing() const { return output_ != nullptr; }
    // True while a worker of this player still runs (a stopped one ends
    // within half a second).
    bool busy() const { return *running_ > 0; }

  signals:
    // About ten times a second while playing: the card heard (-1 during the
    // lead-in) and the time from the lesson's start.
    void position(int card, double seconds);
    // A line for the log: NO_AUDIO_OUTPUT, or why a lesson could not be played.
    void message(const QString& line);
    // The lesson has played to its end, been stopped, or failed.
    void finished();

  private:
    class Device;
    void tick();

    // The renderer keeps the loaded voice between plays; only one worker
    // uses it at a time (a worker waits for the one before it).
    std::shared_ptr<voice::LessonRenderer> renderer_;
    OutputMaker make_output_;
    std::unique_ptr<AudioOutput> output_;  // null when not playing
    std::unique_ptr<Device> device_;
    bool started_ = false;  // the output pulls
    std::shared_ptr<voice::PlaybackSink> stream_;
    std::stop_source stop_;
    // The job of the last play (a child; the ones before go once they end).
    BackgroundJob* job_ = nullptr;
    std::shared_ptr<std::atomic<int>> running_ = std::make_shared<std::atomic<int>>(0);
    QTimer ticker_;
};

}  // namespace gui
