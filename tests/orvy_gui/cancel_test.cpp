// Cancel and closing the window, over every kind of background job: each
// ends soon after its Cancel, and closing the window in the middle of one
// returns within two seconds and leaves none of its threads running. Where a
// job talks to the network, its server on loopback takes the request and
// never answers.
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "orvy_gui/audio/player.h"
#include "orvy_gui/jobs/background_job.h"
#include "orvy_gui/jobs/tasks.h"
#include "orvy_gui/panels/preview_panel.h"
#include "tests/orvy_gui/flows_support.h"
#include "tests/orvy_gui/gui_harness.h"
#include "tests/support/http_server.h"

using gui_test::Harness;
using gui_test::queue_of;
using gui_test::widget;
using testing_support::LoopbackHttpServer;
using testing_support::ServerReply;
using testing_support::ServerRequest;
namespace fs = std::filesystem;

namespace {

// What the table's rows start. All but Play are jobs of the window's Tasks.
enum class Kind { render, install, voice, upload, scan, data_check, version_check, play };

// A job stopped later than this after its Cancel fails the test.
constexpr std::chrono::milliseconds CANCEL_LIMIT{500};
// Closing the window waits for every job, and must come back within this.
constexpr qint64 CLOSE_LIMIT_MS = 2000;

// The threads of this process now, but for the test servers' own.
// The background jobs' threads running now.
int threads_now() {
    int n = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == gui::JOB_THREAD_NAME) ++n;
    }
    return n;
}

// A sound output that never pulls: Play's worker fills its buffer and waits.
class Mute : public gui::AudioOutput {
  public:
    void start(QIODevice*) override {}
    void stop() override {}
    uint64_t played() const override { return 0; }
    bool idle() const override { return false; }
};

// A server on loopback that reads each request and never answers it.
class Silent {
  public:
    bool asked() const { return !server.requests().empty(); }
    std::string url(const std::string& path) const { return server.url(path); }
    int port() const { return server.port(); }
    LoopbackHttpServer server{[](const ServerRequest&) {
        ServerReply reply;
        reply.silent = true;
        return reply;
    }};
};

// Waits until the start-up's update checks have ended.
bool checks_ended(gui::App& app) {
    return QTest::qWaitFor(
        [&] {
            return !app.context().tasks().running(gui::Task::data_check) &&
                   !app.context().tasks().running(gui::Task::version_check);
        },
        20000);
}

// One row of the table: opens the window, starts the job and says when it
// is under way.
class Row {
  public:
    explicit Row(Kind kind) : kind_(kind) {
        h_.phone.sound = [] { return std::make_unique<Mute>(); };
    }

    gui::App& app() { return h_.app(); }
    Harness& harness() { return h_; }

    // Opens the window and starts the job; true once it is under way.
    bool start() {
        switch (kind_) {
            case Kind::render: {
                auto& app = gui_test::open_with_output(h_);
                if (!checks_ended(app)) return false;
                gui_test::type_into(app, "mins", "60");
                widget<QPushButton>(app, "b_add")->click();
                widget<QPushButton>(app, "b_render")->click();
                // Past the layout (the first tenth): the audio is being made.
                const bool under_way = QTest::qWaitFor(
                    [&] {
                        return queue_of(app)->at(0).state == gui::JobState::rendering &&
                               queue_of(app)->at(0).percent > 10;
                    },
                    120000);
                if (!under_way) qWarning("%s", qPrintable(gui_test::log_lines(app).join('\n')));
                return under_way;
            }
            case Kind::install: {
                qputenv("TORVEK_ARCHIVE_HOST", QByteArray::fromStdString(silent_.url("")));
                auto& app = h_.open();
                // The first run's question (answered No) comes first.
                if (!QTest::qWaitFor([&] { return !h_.desktop->questions.empty(); }, 10000))
                    return false;
                widget<QPushButton>(app, "b_download")->click();
                return QTest::qWaitFor([&] { return silent_.asked(); }, 10000);
            }
            case Kind::voice: {
                qputenv("TORVEK_VOICE_REPO", QByteArray::fromStdString(silent_.url("/voices/")));
                h_.desktop->answers = {false, true};  // no lesson data now; the voice, yes
                auto& app = h_.open();
                if (!QTest::qWaitFor([&] { return !h_.desktop->questions.empty(); }, 10000))
                    return false;
                app.startup().after_install();  // offers the voice
                return QTest::qWaitFor([&] { return silent_.asked(); }, 10000);
            }
            case Kind::upload: {
                auto& app = gui_test::open_with_output(h_);
                gui_test::pick(widget<gui::Choice>(app, "cb_lesson"), "REA Words");
                widget<QPushButton>(app, "b_add")->click();
                widget<QPushButton>(app, "b_render")->click();
                if (!gui_test::wait_for_line(app, "done: 1/1 rendered into ", 120000, false))
                    return false;
                app.phone().set_address("127.0.0.1:" + std::to_string(silent_.port()));
                if (!QTest::qWaitFor(
                        [&] { return widget<QPushButton>(app, "b_send")->isEnabled(); }) ||
                    !checks_ended(app))
                    return false;
                widget<QPushButton>(app, "b_send")->click();
                return QTest::qWaitFor([&] { return silent_.asked(); }, 10000);
            }
            case Kind::scan: {
                h_.phone.phone_port = silent_.port();
                auto& app = h_.open();
                if (!QTest::qWaitFor([&] { return !h_.desktop->questions.empty(); }, 10000))
                    return false;
                widget<QPushButton>(app, "b_find")->click();
                // The scan found the one open port and asks for its page.
                return QTest::qWaitFor([&] { return silent_.asked(); }, 10000);
            }
            case Kind::data_check:
            case Kind::version_check: {
                if (kind_ == Kind::data_check) {
                    qputenv("TORVEK_ARCHIVE_HOST", QByteArray::fromStdString(silent_.url("")));
                } else {
                    qputenv("TORVEK_VERSION_URL",
                            QByteArray::fromStdString(silent_.url("/version.html")));
                }
                gui_test::open_with_output(h_);
                return QTest::qWaitFor([&] { return silent_.asked(); }, 10000);
            }
            case Kind::play: {
                auto& app = gui_test::open_with_output(h_);
                if (!checks_ended(app)) return false;
                app.preview().play();
                QTest::qWait(300);  // the worker has filled the buffer and waits
                return app.preview().playing();
            }
        }
        return false;
    }

    // The job under way.
    gui::BackgroundJob* job() {
        switch (kind_) {
            case Kind::render:
                return tasks().job(gui::Task::render);
            case Kind::install:
                return tasks().job(gui::Task::install);
            case Kind::voice:
                return tasks().job(gui::Task::voice);
            case Kind::upload:
                return tasks().job(gui::Task::upload);
            case Kind::scan:
                return tasks().job(gui::Task::scan);
            case Kind::data_check:
                return tasks().job(gui::Task::data_check);
            case Kind::version_check:
                return tasks().job(gui::Task::version_check);
            case Kind::play:
                return app().preview().findChild<gui::BackgroundJob*>();
        }
        return nullptr;
    }

    // Cancels it as the user does: the bar's Cancel, Play's Stop; the window
    // for the work that has no Cancel of its own.
    void cancel() {
        switch (kind_) {
            case Kind::render:
                return press_cancel("render");
            case Kind::install:
                return press_cancel("install");
            case Kind::voice:
                return press_cancel("voice_download");
            case Kind::upload:
                return press_cancel("upload");
            case Kind::play:
                return app().preview().stop();
            case Kind::scan:
            case Kind::data_check:
            case Kind::version_check:
                return job()->cancel();
        }
    }

  private:
    gui::Tasks& tasks() { return app().context().tasks(); }
    void press_cancel(const char* bar) { widget<gui::TaskBar>(app(), bar)->cancel()->click(); }

    Kind kind_;
    Silent silent_;
    Harness h_;
};

void add_rows(std::initializer_list<std::pair<const char*, Kind>> rows) {
    QTest::addColumn<int>("kind");
    for (const auto& [name, kind] : rows)
        QTest::newRow(name) << static_cast<int>(kind);
}

}  // namespace

class CancelTest : public QObject {
    Q_OBJECT
  private slots:
    void every_job_ends_within_half_a_second_of_its_cancel_data() {
        add_rows({{"render", Kind::render},
                  {"lesson-data install", Kind::install},
                  {"voice download", Kind::voice},
                  {"upload", Kind::upload},
                  {"find phone", Kind::scan},
                  {"lesson-data check", Kind::data_check},
                  {"version check", Kind::version_check},
                  {"play", Kind::play}});
    }
    void every_job_ends_within_half_a_second_of_its_cancel() {
        QFETCH(int, kind);
        Row row(static_cast<Kind>(kind));
        QVERIFY(row.start());
        gui::BackgroundJob* job = row.job();
        QVERIFY(job);
        QVERIFY(job->running());
        QElapsedTimer clock;
        clock.start();
        row.cancel();
        QVERIFY(job->cancel_requested());
        QVERIFY(QTest::qWaitFor([&] { return !job->running(); }, 5000));
        const qint64 seen = clock.elapsed();
        QVERIFY(job->stop_time());
        const auto stopped = *job->stop_time();
        qInfo("%s: the worker ended %lld ms after Cancel; the window saw it after %lld ms",
              QTest::currentDataTag(), static_cast<long long>(stopped.count()),
              static_cast<long long>(seen));
        QVERIFY2(stopped <= CANCEL_LIMIT, "the job ended late");
        QVERIFY(job->state() != gui::BackgroundJob::State::running);
    }

    void closing_the_window_mid_job_waits_for_it_and_leaves_no_thread_data() {
        add_rows({{"mid-render", Kind::render},
                  {"mid-install", Kind::install},
                  {"mid-scan", Kind::scan},
                  {"mid-upload", Kind::upload}});
    }
    void closing_the_window_mid_job_waits_for_it_and_leaves_no_thread() {
        QFETCH(int, kind);
        Row row(static_cast<Kind>(kind));
        QVERIFY(row.start());
        QVERIFY(row.job() && row.job()->running());
        QVERIFY(threads_now() >= 1);  // the job's thread runs
        QElapsedTimer clock;
        clock.start();
        row.harness().window->close();
        const qint64 took = clock.elapsed();
        qInfo("%s: closing took %lld ms", QTest::currentDataTag(), static_cast<long long>(took));
        QVERIFY(took < CLOSE_LIMIT_MS);
        // Every worker was joined before close() came back.
        QVERIFY2(threads_now() == 0, "a job's thread still runs");
        QVERIFY(!row.job()->running() ||
                row.job()->ended().wait_for(std::chrono::seconds(0)) == std::future_status::ready);
    }
};

QTEST_MAIN(CancelTest)
#include "cancel_test.moc"
