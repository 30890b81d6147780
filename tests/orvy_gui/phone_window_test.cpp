// Find phone and Send to VLC from the window, against servers that the tests
// start on 127.0.0.x: the scan covers only "127.0.0." and a port of the
// test's own, never the real network.
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <atomic>
#include <filesystem>
#include <mutex>

#include "orvy_gui/settings_file.h"
#include "tests/orvy_gui/flows_support.h"
#include "tests/orvy_gui/gui_harness.h"
#include "tests/support/http_server.h"
#include "tests/support/support.h"

using gui_test::Harness;
using testing_support::LoopbackHttpServer;
using testing_support::ServerReply;
using testing_support::ServerRequest;
namespace fs = std::filesystem;

namespace {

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

gui::App& open_on_fixture(Harness& h) {
    h.write_config("{\"wordlists\": \"" + gui_test::fixture_wordlists().generic_string() + "\"}");
    auto& app = h.open();
    if (!gui_test::wait_for_line(app, "loaded 10 lessons")) qWarning("lesson data did not load");
    app.set_field("outdir", (h.here() / "out").string());
    return app;
}

// Queues a job for each lesson of BC1/REA and, for those given bytes, puts
// a "rendered" file in the output folder as a render would.
void queue_three(gui::App& app, const std::vector<std::string>& bytes) {
    int i = 0;
    for (const char* lesson : {"REA Prosigns", "REA Words", "REA Familiarity"}) {
        gui_test::pick(app.cb_lesson, lesson);
        app.b_add->click();
        if (i < static_cast<int>(bytes.size()) && !bytes[i].empty()) {
            testing_support::write_bytes(fs::path(app.field("outdir")) / app.jobs.back().file,
                                         bytes[i]);
        }
        ++i;
    }
}

// An upload server that reads every request as the phone does and refuses
// the file named `refuse` with a 500.
class UploadServer {
  public:
    explicit UploadServer(std::string refuse = "") : refuse_(std::move(refuse)) {}
    std::string host() const { return "127.0.0.1:" + std::to_string(server.port()); }
    std::vector<gui_test::Upload> uploads() const {
        std::lock_guard lock(mutex_);
        return uploads_;
    }

  private:
    ServerReply answer(const ServerRequest& request) {
        ServerReply reply;
        gui_test::Upload up = gui_test::parse_upload(request);
        if (request.method != "POST" || request.target != "/upload.json") up.error = "target";
        {
            std::lock_guard lock(mutex_);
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
    mutable std::mutex mutex_;
    std::vector<gui_test::Upload> uploads_;

  public:
    LoopbackHttpServer server{[this](const ServerRequest& r) { return answer(r); }};
};

}  // namespace

class PhoneWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void a_known_address_that_answers_is_kept_and_saved() {
        LoopbackHttpServer phone(vlc_page, "127.0.0.7");
        Harness h;
        h.phone.phone_port = phone.port();
        auto& app = h.open();
        app.set_field("vlc_ip", "  127.0.0.7 ");
        app.b_find->click();
        QVERIFY(gui_test::wait_for_line(app, "looking for VLC ..."));
        QVERIFY(gui_test::wait_for_line(app, "found VLC at 127.0.0.7"));
        QCOMPARE(app.field("vlc_ip"), std::string("127.0.0.7"));
        QCOMPARE(gui::config_text(gui::load_config(h.config()), "vlc_ip").value_or(""),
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
        LoopbackHttpServer phone(vlc_page, "127.0.0.23", router.port());
        Harness h;
        h.phone.phone_port = router.port();
        auto& app = h.open();
        app.set_field("vlc_ip", "127.0.0.250");
        app.b_find->click();
        QVERIFY(gui_test::wait_for_line(app, "found VLC at 127.0.0.23"));
        QCOMPARE(app.field("vlc_ip"), std::string("127.0.0.23"));
        QVERIFY(!gui_test::log_lines(app).contains("no VLC found."));
    }

    void nothing_found_keeps_the_field_and_the_settings() {
        Harness h;
        h.phone.phone_port = gui_test::unused_port();
        h.write_config("{\"vlc_ip\": \"127.0.0.250\"}");
        auto& app = h.open();
        app.b_find->click();
        QVERIFY(gui_test::wait_for_line(app, NOT_FOUND.back()));
        const QStringList log = gui_test::log_lines(app);
        const auto at = log.indexOf(NOT_FOUND.front());
        QVERIFY(at >= 0);
        QCOMPARE(log.mid(at, NOT_FOUND.size()), NOT_FOUND);
        QCOMPARE(app.field("vlc_ip"), std::string("127.0.0.250"));
        QCOMPARE(h.read_config(), std::string("{\"vlc_ip\": \"127.0.0.250\"}"));
    }

    void one_of_three_refused_keeps_the_queue() {
        Harness h;
        auto& app = open_on_fixture(h);
        queue_three(app, {"first lesson", "second lesson", std::string("third\0lesson", 12)});
        UploadServer vlc(app.jobs[1].file);
        app.set_field("vlc_ip", vlc.host());
        app._send();
        const QString host = QString::fromStdString(vlc.host());
        QVERIFY(gui_test::wait_for_line(app, "sending 3 file(s) to " + host + " ..."));
        QVERIFY(gui_test::wait_for_line(app, "if uploads keep failing, open http://" + host +
                                                 "/ in a browser and drag the files instead"));
        const QStringList log = gui_test::log_lines(app);
        QVERIFY(log.contains("sent 2 file(s)"));
        QVERIFY(log.contains(
            QString::fromStdString("  " + app.jobs[0].file + "  -> HTTP 200 {\"ok\": true}")));
        int failed = 0;
        for (const QString& line : log)
            failed +=
                line.startsWith(QString::fromStdString("  FAILED " + app.jobs[1].file + ": "));
        QCOMPARE(failed, 1);
        QCOMPARE(app.jobs.size(), size_t(3));
        QVERIFY(!log.contains("ready for the next batch"));

        const auto uploads = vlc.uploads();
        QCOMPARE(uploads.size(), size_t(3));
        for (size_t i = 0; i < 3; ++i) {
            QCOMPARE(uploads[i].error, std::string());
            QCOMPARE(uploads[i].filename, app.jobs[i].file);
            QCOMPARE(uploads[i].type, std::string("audio/mpeg"));
        }
        QCOMPARE(uploads[2].bytes, std::string("third\0lesson", 12));
    }

    void all_sent_clears_the_queue_for_the_next_batch() {
        Harness h;
        auto& app = open_on_fixture(h);
        queue_three(app, {"a", "", "c"});  // the second was never rendered
        app._render_finished();
        UploadServer vlc;
        app.set_field("vlc_ip", vlc.host());
        app._refresh_steps();
        QCOMPARE(gui_test::lit(app), QStringList({"b_send"}));
        app._send();
        const QString host = QString::fromStdString(vlc.host());
        QVERIFY(gui_test::wait_for_line(app, "sending 2 file(s) to " + host + " ..."));
        QVERIFY(gui_test::wait_for_line(app, "ready for the next batch"));
        QVERIFY(gui_test::log_lines(app).contains("sent 2 file(s)"));
        QVERIFY(app.jobs.empty());
        QCOMPARE(app.tree->topLevelItemCount(), 0);
        QVERIFY(!app._rendered);
        QCOMPARE(gui_test::lit(app), QStringList({"b_add"}));
        QCOMPARE(vlc.uploads().size(), size_t(2));
    }

    void send_refuses_without_an_address_or_rendered_files() {
        Harness h;
        auto& app = open_on_fixture(h);
        queue_three(app, {});
        app.set_field("vlc_ip", "   ");
        app._send();
        QVERIFY(gui_test::wait_for_line(app, "no VLC address; press Find phone first"));
        app.set_field("vlc_ip", "127.0.0.1:" + std::to_string(gui_test::unused_port()));
        app._send();
        QVERIFY(gui_test::wait_for_line(app, "nothing rendered yet"));
        QCOMPARE(app.jobs.size(), size_t(3));
    }

    void nothing_reachable_fails_every_file() {
        Harness h;
        auto& app = open_on_fixture(h);
        queue_three(app, {"a", "b"});
        const std::string host = "127.0.0.1:" + std::to_string(gui_test::unused_port());
        app.set_field("vlc_ip", host);
        app._send();
        QVERIFY(gui_test::wait_for_line(
            app, QString::fromStdString("if uploads keep failing, open http://" + host +
                                        "/ in a browser and drag the files instead")));
        const QStringList log = gui_test::log_lines(app);
        int failed = 0;
        for (const QString& line : log)
            failed += line.startsWith("  FAILED ");
        QCOMPARE(failed, 2);
        for (const QString& line : log)
            QVERIFY(!line.startsWith("sent "));
        QCOMPARE(app.jobs.size(), size_t(3));
    }
};

QTEST_MAIN(PhoneWindowTest)
#include "phone_window_test.moc"
