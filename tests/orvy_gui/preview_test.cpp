// The Preview panel on the fixture lesson data: the timeline follows the
// settings and the selected job, Play toggles to Stop and shows where it is,
// and without a sound output Play says so in the log and on its button.
#include <QGroupBox>
#include <QIODevice>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "orvy_gui/audio/player.h"
#include "orvy_gui/jobs/job.h"
#include "orvy_gui/jobs/job_queue.h"
#include "orvy_gui/panels/preview_panel.h"
#include "orvy_gui/widgets/fields.h"
#include "orvy_gui/widgets/timeline_view.h"
#include "orvy_voice/lesson_data.h"
#include "orvy_voice/render_lesson.h"
#include "tests/orvy_gui/flows_support.h"
#include "tests/orvy_gui/gui_harness.h"

using gui_test::Harness;
using gui_test::open_on_fixture;
using gui_test::widget;

namespace {

// The timeline of the lesson the fields describe now, laid out apart from the window.
voice::LessonTimeline expected_timeline(const gui::App& app) {
    return voice::LessonRenderer(app.picker().data()).timeline(app.jobs().asked_lesson());
}

const voice::LessonTimeline& shown(const gui::App& app) {
    return app.preview().timeline()->timeline();
}

// Pulls what it is given as a sound output would, and throws it away.
class Sink : public gui::AudioOutput {
  public:
    Sink() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            char bytes[4096];
            played_ += static_cast<uint64_t>(source_->read(bytes, sizeof bytes) / 2);
        });
    }
    void start(QIODevice* source) override {
        source_ = source;
        timer_.start(5);
    }
    void stop() override { timer_.stop(); }
    uint64_t played() const override { return played_; }
    bool idle() const override { return true; }

  private:
    QIODevice* source_ = nullptr;
    QTimer timer_;
    uint64_t played_ = 0;
};

// Pulls what it is given as a sound output would, and keeps the samples.
class Recorder : public gui::AudioOutput {
  public:
    explicit Recorder(std::vector<int16_t>* samples) : samples_(samples) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            int16_t block[2048];
            const qint64 got = source_->read(reinterpret_cast<char*>(block), sizeof block);
            samples_->insert(samples_->end(), block, block + got / 2);
        });
    }
    void start(QIODevice* source) override {
        source_ = source;
        timer_.start(5);
    }
    void stop() override { timer_.stop(); }
    uint64_t played() const override { return samples_->size(); }
    bool idle() const override { return true; }

  private:
    std::vector<int16_t>* samples_;
    QIODevice* source_ = nullptr;
    QTimer timer_;
};

QString tip_of(const QWidget* w) {
    return w->toolTip();
}

}  // namespace

class PreviewTest : public QObject {
    Q_OBJECT
  private slots:
    void the_timeline_follows_the_settings_and_the_selected_job() {
        Harness h;
        h.phone.sound = [] { return std::unique_ptr<gui::AudioOutput>(); };
        auto& app = open_on_fixture(h);
        QTRY_COMPARE(shown(app), expected_timeline(app));
        QVERIFY(!shown(app).pieces.empty());
        const uint64_t before = shown(app).total;

        // Slower Morse: a longer lesson, laid out once the typing has paused.
        gui_test::type_into(app, "wpm", "12");
        QTRY_COMPARE(shown(app), expected_timeline(app));
        QVERIFY(shown(app).total > before);

        // Band conditions: the picture marks what is heard through them.
        QVERIFY(shown(app).band.empty());
        gui_test::pick(widget<gui::Choice>(app, "cb_band"), "Poor");
        QTRY_COMPARE(shown(app), expected_timeline(app));
        QVERIFY(shown(app).band.starts_with("S/N 3 dB"));
        gui_test::pick(widget<gui::Choice>(app, "cb_band"), "Clean");
        QTRY_VERIFY(shown(app).band.empty());

        // A value that cannot be a job: no picture, and why beside Play.
        gui_test::type_into(app, "wpm", "0");
        QTRY_VERIFY(shown(app).pieces.empty());
        QCOMPARE(app.preview().position()->text(),
                 QString("wpm: 0 is out of range (1 to 100 wpm)"));

        // The selected job wins over the fields, and the fields count again
        // once nothing is selected. The job keeps the cards drawn for the
        // fields before Add: its picture is the one shown then.
        gui_test::type_into(app, "wpm", "12");
        QTRY_COMPARE(shown(app), expected_timeline(app));
        const voice::LessonTimeline queued = shown(app);
        app.jobs().add_job();
        QCOMPARE(gui_test::queue_of(app)->size(), 1);
        QVERIFY(expected_timeline(app) != queued);  // the next job draws afresh
        gui_test::type_into(app, "wpm", "30");
        QTRY_COMPARE(shown(app), expected_timeline(app));
        QVERIFY(shown(app) != queued);
        QTreeView* list = app.jobs().list();
        list->selectionModel()->select(list->model()->index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTRY_COMPARE(shown(app), queued);
        list->clearSelection();
        QTRY_COMPARE(shown(app), expected_timeline(app));
        QVERIFY(app.preview().position()->text().isEmpty());
    }

    // The length the queue shows for a job and the total the timeline shows
    // for it are the same to the second, for every lesson of the fixture
    // data with its first preset.
    void the_queue_and_the_timeline_agree_on_every_lesson() {
        Harness h;
        h.phone.sound = [] { return std::unique_ptr<gui::AudioOutput>(); };
        auto& app = open_on_fixture(h);
        auto* cls = widget<gui::Choice>(app, "cb_cls");
        auto* group = widget<gui::Choice>(app, "cb_group");
        auto* lesson = widget<gui::Choice>(app, "cb_lesson");
        gui::JobQueue* queue = gui_test::queue_of(app);
        QTreeView* list = app.jobs().list();
        const int length = 5;  // the Length column
        QCOMPARE(std::string(gui::JobQueue::COLUMNS[length].heading), std::string("Length"));
        auto* who = widget<gui::Choice>(app, "cb_who");
        int lessons = 0, added = 0;
        for (const QString& w : gui_test::items(who)) {
            gui_test::pick(who, w);
            for (const QString& c : gui_test::items(cls)) {
                gui_test::pick(cls, c);
                for (const QString& g : gui_test::items(group)) {
                    gui_test::pick(group, g);
                    for (const QString& l : gui_test::items(lesson)) {
                        gui_test::pick(lesson, l);
                        const int row = queue->size();
                        app.jobs().add_job();
                        ++lessons;
                        // A lesson refused at Add (the fixture's bad ones) has no length.
                        if (queue->size() == row) continue;
                        ++added;
                        list->clearSelection();
                        list->selectionModel()->select(
                            queue->index(row, 0),
                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
                        const QString shown_length =
                            queue->data(queue->index(row, length), Qt::DisplayRole).toString();
                        QTRY_COMPARE(app.preview().timeline()->total_text(),
                                     "Total " + shown_length);
                    }
                }
            }
        }
        QCOMPARE(lessons, 10);
        QVERIFY(added >= 9);
    }

    void the_legend_follows_the_palette() {
        Harness h;
        auto& app = h.open();
        const auto key = [&](const char* kind) {
            return app.preview()
                .box()
                ->findChild<QLabel*>(QString("key_") + kind)
                ->pixmap()
                .toImage()
                .pixelColor(5, 5);
        };
        for (const char* theme : {"dark", "light"}) {
            app.apply_theme(theme);
            const gui::Palette& p = gui::palette(theme);
            QCOMPARE(key("Morse"), QColor(voice::piece_colour(p, voice::PieceKind::morse)));
            QCOMPARE(key("voice"), QColor(voice::piece_colour(p, voice::PieceKind::voice)));
            QCOMPARE(key("pause"), QColor(voice::piece_colour(p, voice::PieceKind::pause)));
        }
    }

    void play_without_a_sound_output_says_so() {
        Harness h;
        h.phone.sound = [] { return std::unique_ptr<gui::AudioOutput>(); };
        auto& app = open_on_fixture(h);
        QPushButton* play = widget<QPushButton>(app, "b_play");
        QCOMPARE(play->text(), QString("Play"));
        QVERIFY(!tip_of(play).contains(gui::NO_AUDIO_OUTPUT));
        play->click();
        QVERIFY(gui_test::wait_for_line(app, gui::NO_AUDIO_OUTPUT, 5000));
        QCOMPARE(play->text(), QString("Play"));
        QVERIFY(!app.preview().playing());
        QVERIFY(tip_of(play).contains(gui::NO_AUDIO_OUTPUT));
    }

    // Play is heard through the band conditions chosen: the start of the
    // lesson, near silent when clean, carries the band's noise when Poor.
    void play_is_heard_through_the_band() {
        Harness h;
        std::vector<int16_t> heard;
        h.phone.sound = [&heard] { return std::make_unique<Recorder>(&heard); };
        auto& app = open_on_fixture(h);
        QPushButton* play = widget<QPushButton>(app, "b_play");
        // The share of near-silent samples in the first two seconds played.
        const auto quiet_share = [&]() -> double {
            heard.clear();
            play->click();
            const bool enough = QTest::qWaitFor([&] { return heard.size() >= 2 * 22050; }, 20000);
            play->click();
            if (!enough) return -1;
            const size_t n = 2 * 22050;
            const auto quiet = std::count_if(heard.begin(), heard.begin() + n,
                                             [](int16_t s) { return std::abs(s) < 64; });
            return static_cast<double>(quiet) / static_cast<double>(n);
        };
        const double clean = quiet_share();
        gui_test::pick(widget<gui::Choice>(app, "cb_band"), "Poor");
        const double poor = quiet_share();
        QVERIFY2(clean > 0.3 && poor >= 0 && poor < 0.1,
                 qPrintable(QString("%1 %2").arg(clean).arg(poor)));
    }

    void play_shows_the_card_and_stop_ends_it() {
        Harness h;
        h.phone.sound = [] { return std::make_unique<Sink>(); };
        auto& app = open_on_fixture(h);
        QPushButton* play = widget<QPushButton>(app, "b_play");
        play->click();
        QVERIFY(app.preview().playing());
        QCOMPARE(play->text(), QString("Stop"));
        QTRY_VERIFY(app.preview().position()->text().startsWith("Card "));
        QVERIFY(app.preview().position()->text().contains(
            QString(" of %1 ").arg(shown(app).cards.size())));
        play->click();
        QVERIFY(!app.preview().playing());
        QCOMPARE(play->text(), QString("Play"));
        QVERIFY(app.preview().position()->text().isEmpty());

        // Nothing to play without a lesson that checks.
        gui_test::type_into(app, "freq", "x");
        play->click();
        QVERIFY(!app.preview().playing());
        QVERIFY(gui_test::wait_for_line(app, "not played: Tone Hz: 'x' is not a number", 1000));
    }
};

QTEST_MAIN(PreviewTest)
#include "preview_test.moc"
