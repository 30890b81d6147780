// Play, through a recording in place of the sound output (there is none in
// CI): the samples handed to the output are the WAV file's, Stop ends the
// worker at once, nothing is written, and without a sound output Play says so.
#include <QIODevice>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <chrono>

#include "orvy_gui/audio/player.h"
#include "tests/support/lesson_fixture.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;

// Pulls from the device as a sound output would, on the UI thread, and
// keeps every sample; `pull` samples at most every 2 ms (0: pulls nothing).
class Recording : public gui::AudioOutput {
  public:
    struct Log {
        std::vector<int16_t> samples;
        int starts = 0, stops = 0;
    };
    Recording(std::shared_ptr<Log> log, int pull) : log_(std::move(log)), pull_(pull) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            std::vector<char> bytes(static_cast<size_t>(pull_) * 2);
            const qint64 n = source_->read(bytes.data(), static_cast<qint64>(bytes.size()));
            for (qint64 i = 0; i + 1 < n; i += 2) {
                int16_t s = 0;
                std::memcpy(&s, bytes.data() + i, 2);
                log_->samples.push_back(s);
            }
        });
    }
    void start(QIODevice* source) override {
        ++log_->starts;
        source_ = source;
        if (pull_ > 0) timer_.start(2);
    }
    void stop() override {
        ++log_->stops;
        timer_.stop();
    }
    uint64_t played() const override { return log_->samples.size(); }
    bool idle() const override { return true; }

  private:
    std::shared_ptr<Log> log_;
    int pull_;
    QIODevice* source_ = nullptr;
    QTimer timer_;
};

// Half a minute of a generated lesson with the test voice; its files would go
// into `dir`.
voice::LessonJob voice_job(const fs::path& dir, const char* preset = "Familiarity") {
    voice::LessonJob job = testing_support::fixture_generated_job(voice::WINDOW_DEFAULTS, 0.3, 5);
    job.preset = preset;
    job.voice = testing_support::fixtures() / "voice" / "test_voice.onnx";
    job.mp3 = dir / "lesson.mp3";
    job.wav = dir / "lesson.wav";
    return job;
}

std::vector<int16_t> wav_samples(const fs::path& file) {
    const std::string wav = testing_support::read_bytes(file);
    std::vector<int16_t> samples((wav.size() - 44) / 2);
    std::memcpy(samples.data(), wav.data() + 44, samples.size() * 2);
    return samples;
}

bool empty_folder(const fs::path& dir) {
    return fs::directory_iterator(dir) == fs::directory_iterator();
}

}  // namespace

class PlayerTest : public QObject {
    Q_OBJECT
  private slots:
    void plays_the_files_samples_data() {
        QTest::addColumn<QString>("preset");
        QTest::newRow("answer first") << "Familiarity";
        QTest::newRow("Morse first") << "Recognition";
    }
    void plays_the_files_samples() {
        QFETCH(QString, preset);
        testing_support::TempDir dir;
        const voice::LessonJob job = voice_job(dir.path(), preset.toUtf8().constData());
        auto log = std::make_shared<Recording::Log>();
        gui::Player player(testing_support::fixture_lesson_data(),
                           [log] { return std::make_unique<Recording>(log, 4096); });
        QSignalSpy positions(&player, &gui::Player::position);
        QSignalSpy finished(&player, &gui::Player::finished);
        QSignalSpy messages(&player, &gui::Player::message);
        player.play(job);
        QVERIFY(player.playing());
        QVERIFY(finished.wait(60000));
        QVERIFY(!player.playing());
        QCOMPARE(messages.count(), 0);
        QTRY_VERIFY(!player.busy());
        QVERIFY(empty_folder(dir.path()));

        // The same job rendered to its file.
        voice::LessonRenderer renderer(testing_support::fixture_lesson_data());
        voice::LessonJob file_job = job;
        file_job.mp3.clear();
        voice::JobFiles files(file_job);
        renderer.render_lesson(file_job, files);
        const std::vector<int16_t> expected = wav_samples(job.wav);
        QCOMPARE(log->samples.size(), expected.size());
        QVERIFY(log->samples == expected);

        // The position moves forward through the cards, from the lead-in.
        QVERIFY(positions.count() >= 2);
        int card = -1;
        double seconds = 0;
        for (const auto& p : positions) {
            QVERIFY(p[0].toInt() >= card);
            QVERIFY(p[1].toDouble() >= seconds);
            card = p[0].toInt();
            seconds = p[1].toDouble();
        }
        QVERIFY(card > 0);
        QCOMPARE(positions.front()[0].toInt(), -1);
    }

    void stop_ends_the_worker_at_once() {
        testing_support::TempDir dir;
        voice::LessonJob job = voice_job(dir.path());
        job.mins = 5;  // with the window's loudness, as a learner plays it
        auto log = std::make_shared<Recording::Log>();
        // An output that pulls nothing: the worker fills the buffer and waits.
        gui::Player player(testing_support::fixture_lesson_data(),
                           [log] { return std::make_unique<Recording>(log, 0); });
        QSignalSpy finished(&player, &gui::Player::finished);
        player.play(job);
        // The worker has made the first samples, and the output has started.
        QTRY_COMPARE_WITH_TIMEOUT(log->starts, 1, 20000);
        QVERIFY(player.busy());
        const auto at = std::chrono::steady_clock::now();
        player.stop();
        QCOMPARE(log->stops, 1);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!player.playing());
        QTRY_VERIFY_WITH_TIMEOUT(!player.busy(), 5000);
        const auto took = std::chrono::steady_clock::now() - at;
        QVERIFY2(took < std::chrono::seconds(2), "the worker ended late");
        QVERIFY(empty_folder(dir.path()));

        // Play again after a stop, and a second Play stops the first.
        player.play(job);
        QVERIFY(player.playing());
        QTRY_COMPARE(log->starts, 2);
        player.play(job);
        QCOMPARE(log->stops, 2);
        QTRY_COMPARE(log->starts, 3);
        player.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!player.busy(), 5000);
    }

    void without_a_sound_output_play_says_so() {
        testing_support::TempDir dir;
        gui::Player player(testing_support::fixture_lesson_data(), [] { return nullptr; });
        QSignalSpy messages(&player, &gui::Player::message);
        player.play(voice_job(dir.path()));
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.front()[0].toString(), QString("No audio output was found"));
        QVERIFY(!player.playing());
        QVERIFY(!player.busy());

        // The offscreen test machine has no sound output either.
        if (gui::sound_output()) QSKIP("this machine has a sound output");
        gui::Player real(testing_support::fixture_lesson_data(), gui::sound_output);
        QSignalSpy said(&real, &gui::Player::message);
        real.play(voice_job(dir.path()));
        QCOMPARE(said.count(), 1);
        QCOMPARE(said.front()[0].toString(), QString(gui::NO_AUDIO_OUTPUT));
    }

    void a_failing_lesson_is_a_line() {
        testing_support::TempDir dir;
        voice::LessonJob job = voice_job(dir.path());
        job.lesson = base::Json("Nothing");
        auto log = std::make_shared<Recording::Log>();
        gui::Player player(testing_support::fixture_lesson_data(),
                           [log] { return std::make_unique<Recording>(log, 4096); });
        QSignalSpy messages(&player, &gui::Player::message);
        QSignalSpy finished(&player, &gui::Player::finished);
        player.play(job);
        QVERIFY(finished.wait(10000));
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.front()[0].toString(),
                 QString("Play: LookupError: no lesson STUDENT/BC1/REA/Nothing"));
        QVERIFY(log->samples.empty());
    }
};

QTEST_MAIN(PlayerTest)
#include "player_test.moc"
