// Find phone and Send to VLC from the window, against servers that the tests
// start on 127.0.0.x: the scan covers only "127.0.0." and a port of the
// test's own, never the real network.
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <filesystem>
#include <mutex>

#include "orvy_gui/jobs/job_queue.h"
#include "orvy_gui/settings/settings_file.h"
#include "orvy_gui/widgets/task_bar.h"
#include "tests/orvy_gui/flows_support.h"
#include "tests/orvy_gui/gui_harness.h"
#include "tests/support/http_server.h"
#include "tests/support/support.h"

using gui_test::Harness;
using gui_test::queue_of;
using gui_test::widget;
using testing_support::LoopbackHttpServer;
using testing_support::ServerReply;
using testing_support::ServerRequest;
namespace fs = std::filesystem;

namespace {

// These lines must appear in the log together and in this order. A test waits for the last one and
// then compares the whole block, starting from the first.
const QStringList NOT_FOUND = {
    "no VLC found.",
    "  1. Open VLC on the phone and turn on Sharing via WiFi.",
    "  2. LEAVE VLC ON SCREEN. The sharing server stops when the phone sleeps or VLC goes to the "
    "background, and the address disappears.",
    "  3. Check both devices are on the same WiFi network.",
    "  4. Or type the address VLC shows straight into the box.",
};

ServerReply vlc_page(const ServerRequest&) {
    ServerReply reply;
    reply.body = "<html><head><title>VLC media player - Sharing via WiFi</title></head></html>";
    return reply;
}

// Queues a job for each lesson of BC1/REA and renders them; the job at
// `failing` is given a voice model that does not load, so that it fails.
void queue_and_render(gui::App& app, int failing = -1) {
    // This goes into the job's voice setting; the job can still be queued and fails later, when it
    // is rendered.
    const fs::path bad_voice = testing_support::fixtures() / "voice" / "not_a_voice.onnx";
    int i = 0;
    for (const char* lesson : {"REA Prosigns", "REA Words", "REA Familiarity"}) {
        gui_test::pick(widget<gui::Choice>(app, "cb_lesson"), lesson);
        // The voice is set on every turn, also back to empty, so that the bad one can't carry over
        // to the lesson after it. With `failing` left at -1 no index matches, and the three jobs
        // keep the empty voice.
        gui_test::edit_lesson(
            app, [&](gui::LessonSettings& s) { s.voice = i == failing ? bad_voice.string() : ""; });
        widget<QPushButton>(app, "b_add")->click();
        ++i;
    }
    widget<QPushButton>(app, "b_render")->click();
    if (!gui_test::wait_for_line(app, "done: ", 120000, false)) qWarning("no render");
    // The "done: " line alone is not the end: the window may still be closing the render. The
    // Render button coming back is the sign that the next step can start.
    if (!QTest::qWaitFor([&] { return widget<QPushButton>(app, "b_render")->isEnabled(); }))
        qWarning("render running");
}

// Renders REA Words alone and sends it to the loopback port `port`; false
// when the render or the Send button does not come.
bool render_one_and_send(gui::App& app, int port) {
    gui_test::pick(widget<gui::Choice>(app, "cb_lesson"), "REA Words");
    widget<QPushButton>(app, "b_add")->click();
    widget<QPushButton>(app, "b_render")->click();
    if (!gui_test::wait_for_line(app, "done: 1/1 rendered into ", 120000, false)) return false;
    // The address is set after the render, and the wait below gives the window time to enable Send
    // once both a file and an address are there.
    app.phone().set_address("127.0.0.1:" + std::to_string(port));
    if (!QTest::qWaitFor([&] { return widget<QPushButton>(app, "b_send")->isEnabled(); }))
        return false;
    widget<QPushButton>(app, "b_send")->click();
    return true;
}

// The file name that the job in this row was queued with. Rows move up when sent jobs leave the
// list, so a test reads the names before it sends.
std::string file_of(const gui::App& app, int row) {
    return queue_of(app)->at(row).asked.file;
}

QString send_help(const gui::App& app) {
    return widget<QPushButton>(app, "b_send")->toolTip();
}

// An upload server that reads every request as the phone does and refuses
// the file named `refuse` with a 500.
class UploadServer {
  public:
    explicit UploadServer(std::string refuse = "") : refuse_(std::move(refuse)) {}
    std::string host() const { return "127.0.0.1:" + std::to_string(server.port()); }
    // Returns a copy made under the lock, so a test can look through it while the server may still
    // be adding uploads.
    std::vector<gui_test::Upload> uploads() const {
        std::lock_guard lock(mutex_);
        return uploads_;
    }

  private:
    ServerReply answer(const ServerRequest& request) {
        ServerReply reply;
        gui_test::Upload up = gui_test::parse_upload(request);
        // A wrong method or path is recorded as an error like a malformed form, so it gets the 500
        // below and also shows up in the test's check of `error`.
        if (request.method != "POST" || request.target != "/upload.json") up.error = "target";
        {
            std::lock_guard lock(mutex_);
            // Stored before the decision to refuse, so uploads() counts refused files too.
            uploads_.push_back(up);
        }
        if (!up.error.empty() || up.filename == refuse_) {
            reply.status = 500;
            reply.reason = "Internal Server Error";
            reply.body = "no";
            return reply;
        }
        reply.body = "{\"ok\": true}";
        return reply;
    }

    std::string refuse_;
    // Guards uploads_, which the server's handler fills while the test reads it. It is mutable
    // because the const uploads() locks it.
    mutable std::mutex mutex_;
    std::vector<gui_test::Upload> uploads_;

  public:
    // Declared after the other members on purpose of order: answer() uses refuse_, mutex_ and
    // uploads_, so they must exist before the server starts and outlive it when the object is
    // destroyed. The handler holds `this`, so the object must stay where it was built.
    LoopbackHttpServer server{[this](const ServerRequest& r) { return answer(r); }};
};

}  // namespace

// Qt runs the private slots as separate tests, in the order they are declared. Each opens a window
// through a Harness of its own, and what the Harness is to hand to the window, such as a port or a
// config, is set before open().
class PhoneWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void a_known_address_that_answers_is_kept_and_saved() {
        LoopbackHttpServer phone(vlc_page, "127.0.0.7");
        Harness h;
        h.phone.phone_port = phone.port();
        auto& app = h.open();
        // The spaces are part of the test: the found address is logged, shown in the field and
        // saved without them.
        app.phone().set_address("  127.0.0.7 ");
        widget<QPushButton>(app, "b_find")->click();
        QVERIFY(gui_test::wait_for_line(app, "looking for VLC ..."));
        QVERIFY(gui_test::wait_for_line(app, "found VLC at 127.0.0.7"));
        QCOMPARE(app.phone().address(), std::string("127.0.0.7"));
        // Read back from the settings file, to show that the address was stored and not just put
        // into the field.
        QCOMPARE(gui::config_text(base::read_json(h.saved()), "vlc_ip").value_or(""),
                 std::string("127.0.0.7"));
        // The known address answered: its page was never asked for.
        QVERIFY(phone.requests().empty());
    }

    void a_stale_address_gives_way_to_the_scan() {
        LoopbackHttpServer router(
            [](const ServerRequest&) {
                ServerReply r;
                r.body = "<title>Router</title>";
                return r;
            },
            "127.0.0.9");
        // Takes the router's port on a different loopback address, because the scan tries one port
        // on all hosts. The router's .9 comes before .23 in the list, so an open port without
        // VLC's page must not end the search.
        LoopbackHttpServer phone(vlc_page, "127.0.0.23", router.port());
        Harness h;
        h.phone.phone_port = router.port();
        auto& app = h.open();
        // Nothing listens on this address, so the check of the known address fails and the scan
        // has to follow.
        app.phone().set_address("127.0.0.250");
        widget<QPushButton>(app, "b_find")->click();
        QVERIFY(gui_test::wait_for_line(app, "found VLC at 127.0.0.23"));
        QCOMPARE(app.phone().address(), std::string("127.0.0.23"));
        QVERIFY(!gui_test::log_lines(app).contains("no VLC found."));
    }

    void nothing_found_keeps_the_field_and_the_settings() {
        Harness h;
        h.phone.phone_port = gui_test::unused_port();
        // Written before the window opens, so that the address in the field comes from the
        // settings.
        h.write_config("{\"vlc_ip\": \"127.0.0.250\"}");
        auto& app = h.open();
        widget<QPushButton>(app, "b_find")->click();
        QVERIFY(gui_test::wait_for_line(app, NOT_FOUND.back()));
        const QStringList log = gui_test::log_lines(app);
        const auto at = log.indexOf(NOT_FOUND.front());
        QVERIFY(at >= 0);
        QCOMPARE(log.mid(at, NOT_FOUND.size()), NOT_FOUND);
        QCOMPARE(app.phone().address(), std::string("127.0.0.250"));
        // The text is compared as a whole, so even rewriting the same address with other spacing
        // would fail the test.
        QCOMPARE(h.read_config(), std::string("{\"vlc_ip\": \"127.0.0.250\"}"));
    }

    void one_of_three_refused_keeps_the_queue() {
        Harness h;
        auto& app = gui_test::open_with_output(h);
        queue_and_render(app);
        const std::vector<std::string> files = {file_of(app, 0), file_of(app, 1), file_of(app, 2)};
        // Refuses the middle file, which shows that the send goes on after a failure: the third
        // must still arrive.
        UploadServer vlc(files[1]);
        app.phone().set_address(vlc.host());
        QVERIFY(widget<QPushButton>(app, "b_send")->isEnabled());
        widget<QPushButton>(app, "b_send")->click();
        const QString host = QString::fromStdString(vlc.host());
        QVERIFY(gui_test::wait_for_line(app, "sending 3 file(s) to " + host + " ..."));
        QVERIFY(gui_test::wait_for_line(app, "if uploads keep failing, open http://" + host +
                                                 "/ in a browser and drag the files instead"));
        const QStringList log = gui_test::log_lines(app);
        QVERIFY(log.contains("sent 2 file(s)"));
        QVERIFY(
            log.contains(QString::fromStdString("  " + files[0] + "  -> HTTP 200 {\"ok\": true}")));
        // Counts both the success and the failure form of the file's line, so a total of 1 rules
        // out a file reported twice or in both ways.
        int failed = 0;
        for (const QString& line : log)
            failed += line.contains(QString::fromStdString(files[1]) + "  -> ") ||
                      line.startsWith(QString::fromStdString("  FAILED " + files[1] + ": "));
        QCOMPARE(failed, 1);
        QVERIFY(!log.contains("ready for the next batch"));
        // The refused job stays for another try, marked; the sent ones leave.
        QVERIFY(QTest::qWaitFor([&] { return queue_of(app)->size() == 1; }));
        // With the two sent jobs gone, the refused one has moved from row 1 to row 0.
        QCOMPARE(file_of(app, 0), files[1]);
        QCOMPARE(queue_of(app)->at(0).state, gui::JobState::upload_failed);
        QVERIFY(gui::state_text(queue_of(app)->at(0)).starts_with("upload failed: HTTP error 500"));
        // A job marked upload_failed still has its rendered file and can be sent again, so Send
        // stays available without a new render.
        QVERIFY(widget<QPushButton>(app, "b_send")->isEnabled());

        const auto uploads = vlc.uploads();
        // Three and not two, because the server also records the upload it refuses.
        QCOMPARE(uploads.size(), size_t(3));
        for (size_t i = 0; i < 3; ++i) {
            QCOMPARE(uploads[i].error, std::string());
            QCOMPARE(uploads[i].filename, files[i]);
            QCOMPARE(uploads[i].type, std::string("audio/mpeg"));
            QVERIFY(uploads[i].bytes == testing_support::read_bytes(
                                            fs::path(app.settings().output().outdir) / files[i]));
        }
    }

    void send_uploads_only_done_jobs_and_keeps_failed_ones() {
        Harness h;
        auto& app = gui_test::open_with_output(h);
        queue_and_render(app, 1);
        QCOMPARE(queue_of(app)->at(1).state, gui::JobState::failed);
        const std::string failed_file = file_of(app, 1);
        UploadServer vlc;
        app.phone().set_address(vlc.host());
        QCOMPARE(gui_test::lit(app), QStringList({"b_send"}));
        widget<QPushButton>(app, "b_send")->click();
        // Checked straight after the click, before the event loop runs again, so the button has to
        // be disabled within the click itself.
        QVERIFY(!widget<QPushButton>(app, "b_send")->isEnabled());  // not twice at once
        const QString host = QString::fromStdString(vlc.host());
        QVERIFY(gui_test::wait_for_line(app, "sending 2 file(s) to " + host + " ..."));
        QVERIFY(gui_test::wait_for_line(app, "ready for the next batch"));
        QVERIFY(gui_test::log_lines(app).contains("sent 2 file(s)"));
        // The row that remains is the job whose render failed: it was neither uploaded nor
        // removed, and its state is unchanged.
        QCOMPARE(queue_of(app)->size(), 1);
        QCOMPARE(file_of(app, 0), failed_file);
        QCOMPARE(queue_of(app)->at(0).state, gui::JobState::failed);
        QCOMPARE(vlc.uploads().size(), size_t(2));
        for (const auto& up : vlc.uploads())
            QVERIFY(up.filename != failed_file);
        // Nothing done is left to send.
        QVERIFY(!widget<QPushButton>(app, "b_send")->isEnabled());
    }

    void send_is_disabled_with_its_reason_until_a_render_and_an_address() {
        Harness h;
        auto& app = gui_test::open_with_output(h);
        app.phone().set_address("");
        gui_test::pick(widget<gui::Choice>(app, "cb_lesson"), "REA Words");
        widget<QPushButton>(app, "b_add")->click();
        QVERIFY(!widget<QPushButton>(app, "b_send")->isEnabled());
        // The address is missing as well at this point, but the tip names the missing render, the
        // step to do first.
        QVERIFY(send_help(app).endsWith("Nothing rendered yet: press Render all first."));
        widget<QPushButton>(app, "b_render")->click();
        QVERIFY(gui_test::wait_for_line(app, "done: 1/1 rendered into ", 120000, false));
        QVERIFY(QTest::qWaitFor([&] { return widget<QPushButton>(app, "b_render")->isEnabled(); }));
        QVERIFY(!widget<QPushButton>(app, "b_send")->isEnabled());
        QVERIFY(send_help(app).endsWith(
            "No phone address yet: press Find phone, or type the address VLC shows."));
        gui_test::type_into(app, "vlc_ip", "127.0.0.5");
        QVERIFY(widget<QPushButton>(app, "b_send")->isEnabled());
        QVERIFY(!send_help(app).contains("No phone address"));
        // Asked anyway without an address, the window refuses with a line.
        app.phone().set_address("   ");
        QVERIFY(!widget<QPushButton>(app, "b_send")->isEnabled());
        // Calls send() directly, past the disabled button, so the refusal has to come from the
        // function itself. The job stays in the list.
        app.phone().send();
        QVERIFY(gui_test::wait_for_line(app, "no VLC address; press Find phone first"));
        QCOMPARE(queue_of(app)->size(), 1);
    }

    // A phone that stores the whole file and then does not reply: the bar
    // says it waits for the reply, and the job is "sent, reply missing", not
    // failed, and is not sent again.
    void a_missing_reply_is_not_a_failed_upload() {
        // The reply would come after 4 s, but the stall limit set below is 1.5 s, so the upload
        // gives up on it first.
        LoopbackHttpServer vlc([](const ServerRequest&) {
            ServerReply reply;
            reply.delay_ms = 4000;
            return reply;
        });
        Harness h;
        h.phone.upload_stall = 1.5;
        auto& app = gui_test::open_with_output(h);
        QVERIFY(render_one_and_send(app, vlc.port()));
        auto* bar = widget<gui::TaskBar>(app, "upload");
        // The text on the bar is the visible sign that the file is out and the reply is awaited;
        // it has to be caught before the stall limit ends the upload.
        QVERIFY(QTest::qWaitFor(
            [&] { return bar->bar()->format() == "waiting for the phone's reply"; }, 5000));
        QVERIFY(!bar->isHidden());
        const std::string file = file_of(app, 0);
        QVERIFY(gui_test::wait_for_line(
            app,
            QString::fromStdString("  " + file +
                                   ": sent, reply missing (the phone stopped answering); look in "
                                   "VLC on the phone before sending it again"),
            10000));
        for (const QString& line : gui_test::log_lines(app))
            QVERIFY(!line.startsWith("  FAILED "));
        QVERIFY(QTest::qWaitFor([&] { return bar->isHidden(); }));
        QCOMPARE(queue_of(app)->size(), 1);
        // The job is kept with a state of its own, apart from both done and upload_failed, so that
        // the user can check the phone first.
        QCOMPARE(queue_of(app)->at(0).state, gui::JobState::unanswered);
        QCOMPARE(gui::state_text(queue_of(app)->at(0)), std::string("sent, reply missing"));
        QCOMPARE(vlc.requests().size(), size_t(1));
        QVERIFY(gui_test::parse_upload(vlc.requests()[0]).bytes ==
                testing_support::read_bytes(fs::path(app.settings().output().outdir) / file));
        // Nothing is left to send: the file is not sent a second time.
        QVERIFY(!widget<QPushButton>(app, "b_send")->isEnabled());
        // An unanswered job doesn't count as ready to send, so even a direct call ends with the
        // same line as an unrendered list and makes no second request.
        app.phone().send();
        QVERIFY(gui_test::wait_for_line(app, "nothing rendered yet"));
        QCOMPARE(vlc.requests().size(), size_t(1));
    }

    // The hover text says beforehand that a send empties the list, and Send
    // with an empty list says so in the log.
    void send_empties_the_list_and_says_so_when_it_is_empty() {
        Harness h;
        auto& app = gui_test::open_with_output(h);
        QVERIFY(send_help(app).contains("the list is empty for the next batch"));
        // With an empty list the button is enabled, unlike with a list of unrendered jobs, so that
        // a click can explain itself in the log.
        QVERIFY(widget<QPushButton>(app, "b_send")->isEnabled());
        widget<QPushButton>(app, "b_send")->click();
        QVERIFY(gui_test::wait_for_line(app, "nothing to send: the job list is empty"));
        UploadServer vlc;
        QVERIFY(render_one_and_send(app, vlc.server.port()));
        QVERIFY(gui_test::wait_for_line(app, "ready for the next batch"));
        QVERIFY(QTest::qWaitFor([&] { return queue_of(app)->empty(); }));
        widget<QPushButton>(app, "b_send")->click();
        // Two, because the line from the first click is still in the log. It is counted right
        // after the click without waiting, so the refusal must be logged within the click.
        QCOMPARE(gui_test::log_lines(app).count("nothing to send: the job list is empty"), 2);
        QCOMPARE(vlc.uploads().size(), size_t(1));
    }

    void cancel_ends_an_upload_and_keeps_the_job() {
        LoopbackHttpServer vlc([](const ServerRequest&) {
            ServerReply reply;
            reply.delay_ms = 4000;
            return reply;
        });
        Harness h;
        auto& app = gui_test::open_with_output(h);
        QVERIFY(render_one_and_send(app, vlc.port()));
        QVERIFY(!widget<gui::TaskBar>(app, "upload")->isHidden());
        // Gives the upload time to get under way, so that Cancel meets a file whose reply is still
        // due and not one yet to start.
        QTest::qWait(300);
        QElapsedTimer clock;
        clock.start();
        widget<gui::TaskBar>(app, "upload")->cancel()->click();
        // Cancel is pressed about 300 ms in and the line must come within 3 s, before the phone's
        // reply at 4 s could end the upload by itself.
        QVERIFY(gui_test::wait_for_line(app, "sending cancelled", 3000));
        qInfo("Cancel to the end of the upload: %lld ms", static_cast<long long>(clock.elapsed()));
        QVERIFY(
            QTest::qWaitFor([&] { return widget<gui::TaskBar>(app, "upload")->isHidden(); }, 2000));
        QCOMPARE(queue_of(app)->size(), 1);
        // A cancelled file counts as neither sent nor failed: its job goes back to done, and Send
        // can be pressed again.
        QCOMPARE(queue_of(app)->at(0).state, gui::JobState::done);
        QVERIFY(widget<QPushButton>(app, "b_send")->isEnabled());
    }

    void nothing_reachable_fails_every_file_once() {
        Harness h;
        auto& app = gui_test::open_with_output(h);
        queue_and_render(app);
        const std::string host = "127.0.0.1:" + std::to_string(gui_test::unused_port());
        app.phone().set_address(host);
        widget<QPushButton>(app, "b_send")->click();
        QVERIFY(gui_test::wait_for_line(
            app, QString::fromStdString("if uploads keep failing, open http://" + host +
                                        "/ in a browser and drag the files instead")));
        const QStringList log = gui_test::log_lines(app);
        for (int i = 0; i < 3; ++i) {
            const QString name = QString::fromStdString(file_of(app, i));
            // Counts the failure and the success form of the line together, so exactly one result
            // of either kind is allowed for a file.
            int lines = 0;
            for (const QString& line : log)
                lines += line.startsWith("  FAILED " + name + ": ") ||
                         line.startsWith("  " + name + "  -> ");
            QCOMPARE(lines, 1);
        }
        // When no file got through there must be no count at all, not even "sent 0 file(s)". The
        // jobs then stay in the list.
        for (const QString& line : log)
            QVERIFY(!line.startsWith("sent "));
        QCOMPARE(queue_of(app)->size(), 3);
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because a Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(PhoneWindowTest)
#include "phone_window_test.moc"
