// Start-up and updates against servers on loopback that stand in for the
// club's repository and the maker's version page: loading the lesson data
// found at start, both update checks and what they lead to, the first-run
// download and the voice question that follows it.
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <mutex>

#include "base/files.h"
#include "orvy_gui/settings/settings_file.h"
#include "orvy_gui/widgets/fields.h"
#include "orvy_gui/widgets/styles.h"
#include "orvy_gui/widgets/task_bar.h"
#include "orvy_setup/folders.h"
#include "orvy_setup/voices.h"
#include "tests/orvy_gui/flows_support.h"
#include "tests/orvy_gui/gui_harness.h"
#include "tests/support/http_server.h"
#include "tests/support/support.h"

using gui_test::Harness;
using gui_test::queue_of;
using gui_test::widget;
namespace fs = std::filesystem;
using testing_support::LoopbackHttpServer;
using testing_support::ServerReply;
using testing_support::ServerRequest;

namespace {

// The one target the club's server answers with the archive. It contains the repository name set
// as TORVEK_REPO below, so the two must be changed together or each download ends in a 404.
constexpr const char* ARCHIVE_PATH = "/club/quillbank/zip/refs/heads/main";

// The club's repository and the maker's version page on loopback, with the
// window's settings pointed at them.
class Outside {
  public:
    // Points the program at the two servers through environment variables. The tests build this
    // after their Harness and before h.open(), so the addresses are in place when the window
    // starts its checks. The servers are members and are already running when this body asks for
    // their URLs.
    Outside() {
        qputenv("TORVEK_ARCHIVE_HOST", QByteArray::fromStdString(club.url("")));
        qputenv("TORVEK_REPO", "club/quillbank");
        qputenv("TORVEK_VERSION_URL", QByteArray::fromStdString(maker.url("/version.html")));
        qputenv("TORVEK_DOWNLOAD_URL", "http://127.0.0.1:9/products");
    }
    // The archive served, and its ETag (without quotes).
    void serve_archive(std::string zip, std::string etag, int delay_ms = 0) {
        // The servers' handlers take the same lock, so a request sees the archive, its tag and its
        // delay from one call and never a mixture of two. Until this is called the tag is empty
        // and the answer is 404.
        std::lock_guard lock(mutex_);
        archive_ = std::move(zip);
        etag_ = std::move(etag);
        delay_ms_ = delay_ms;
    }
    void publish(std::string page) {
        std::lock_guard lock(mutex_);
        page_ = std::move(page);
    }
    // Counts downloads only. The update check learns the ETag without a GET, so this stays at 0
    // when a check has run and nothing was fetched.
    int archive_gets() const { return count(club, "GET"); }
    int version_gets() const { return count(maker, "GET"); }

  private:
    static int count(const LoopbackHttpServer& server, const std::string& method) {
        int n = 0;
        for (const auto& r : server.requests())
            n += r.method == method;
        return n;
    }
    ServerReply archive(const ServerRequest& request) {
        std::lock_guard lock(mutex_);
        ServerReply reply;
        if (request.target != ARCHIVE_PATH || etag_.empty()) {
            reply.status = 404;
            reply.reason = "Not Found";
            return reply;
        }
        // The tag goes out in quotes, as HTTP wants it, while the manifest holds it bare. The
        // program has to take the quotes off before it compares the two.
        reply.headers.push_back({"ETag", "\"" + etag_ + "\""});
        reply.body = archive_;
        // Only the download is slowed down. A request that merely asks for the headers is answered
        // at once, so a long delay does not hold up the update check.
        if (request.method == "GET") reply.delay_ms = delay_ms_;
        return reply;
    }
    ServerReply version(const ServerRequest&) {
        std::lock_guard lock(mutex_);
        ServerReply reply;
        // With no page published the version check gets a 404, which lets tests that are not about
        // versions leave publish() out.
        if (page_.empty()) {
            reply.status = 404;
            reply.reason = "Not Found";
        }
        reply.body = page_;
        return reply;
    }

    std::mutex mutex_;
    std::string archive_, etag_, page_;
    int delay_ms_ = 0;

  public:
    // Declared last, so that the servers are built after the mutex and texts their handlers use,
    // and are destroyed before them. Moved further up, a late request could reach members that are
    // already gone.
    LoopbackHttpServer club{[this](const ServerRequest& r) { return archive(r); }};
    LoopbackHttpServer maker{[this](const ServerRequest& r) { return version(r); }};
};

// Installs the fixture lesson data into the window's app folder, recorded as version `etag`.
void install_fixture(const Harness& h, const std::string& etag) {
    // The manifest's version is what the update check compares with the server's ETag: "v1" here
    // against "v2" there means newer data, and equal tags mean none. The tag goes into the JSON
    // unescaped, so it must be plain text.
    const fs::path data = h.here() / "appdata" / "quillbank";
    gui_test::copy_lessons(data);
    testing_support::write_bytes(data / "manifest.json", "{\"version\": \"" + etag + "\"}");
}

std::string zipped_fixture() {
    return gui_test::zip_tree(gui_test::lesson_fixture(), "quillbank-main");
}

// Null while no such window is open. The tests wait on this both for the window to appear and for
// it to go away.
QWidget* new_version_window(const gui::App& app) {
    return app.startup().new_version();
}

// Version 1.20 is above the program's own 1.00. The notes stand in an HTML comment; the window
// must show its two lines without the RELEASE NOTES heading and without empty lines around them.
const char* PAGE_NEWER =
    "<html><body><h1>Ditmark</h1><p>Current version: 1.20</p>\n"
    "<!-- RELEASE NOTES\nFaster renders.\nA dark theme for the log.\n-->\n</body></html>";

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT
  private slots:
    void installed_data_loads_and_runs_both_checks() {
        Harness h;
        Outside outside;
        install_fixture(h, "v1");
        // Both checks have something to report here, newer data and a newer version, which is what
        // puts their order to the test.
        outside.serve_archive(zipped_fixture(), "v2");
        outside.publish(PAGE_NEWER);
        auto& app = h.open();

        QVERIFY(gui_test::wait_for_line(app, "loaded 10 lessons"));
        QCOMPARE(app.lesson_data().path(), base::display(setup::wordlists_path()));
        QVERIFY(app.picker().data());
        // Newer version: the label and the window with the notes.
        QVERIFY(QTest::qWaitFor([&] { return new_version_window(app) != nullptr; }, 20000));
        QCOMPARE(widget<QLabel>(app, "lbl_ver")->text(), QString("v1.00  -  v1.20 available"));
        QVERIFY(gui::look_of(widget<QLabel>(app, "lbl_ver")) == gui::Look::emphasis);
        QWidget* window = new_version_window(app);
        QCOMPARE(window->windowTitle(), QString("New version available"));
        QCOMPARE(window->findChild<QLabel*>("heading")->text(),
                 QString("Version 1.20 is available. You have 1.00."));
        auto* notes = window->findChild<QPlainTextEdit*>("notes");
        QVERIFY(notes);
        QCOMPARE(notes->toPlainText(), QString("Faster renders.\nA dark theme for the log."));
        QVERIFY(notes->isReadOnly());
        QVERIFY(!window->isModal());
        // The lesson-data question waits for the window: the two never stack.
        QTest::qWait(300);
        QVERIFY(h.desktop->questions.empty());

        // Download opens the products page and closes the window.
        window->findChild<QPushButton*>("download")->click();
        // click() runs its handler before it returns, so the address is already recorded. The
        // window itself goes away a little later, hence the wait that follows.
        QCOMPARE(h.desktop->urls, std::vector<std::string>{"http://127.0.0.1:9/products"});
        QVERIFY(QTest::qWaitFor([&] { return new_version_window(app) == nullptr; }, 5000));
        // Newer lesson data: the question, answered No: nothing is downloaded.
        QVERIFY(QTest::qWaitFor([&] { return !h.desktop->questions.empty(); }, 20000));
        // No answers were set up, and the desktop then answers No. The exact text is compared,
        // title and question joined by a colon.
        QCOMPARE(h.desktop->questions.front(),
                 std::string("Lesson data updated: TORVEK has published changes to the lesson "
                             "data.\n\nDownload the update now?"));
        // Leaves time for a download to begin, so that the count of 0 shows the answer was
        // respected and not just read too soon.
        QTest::qWait(300);
        QCOMPARE(outside.archive_gets(), 0);
    }

    void own_copy_gets_a_note_and_an_equal_version_shows_current() {
        Harness h;
        Outside outside;
        // Installed data is there as well, and older than the server's, so an update really
        // exists. What turns the question into a mere note is that the settings point at another
        // copy.
        install_fixture(h, "v1");
        const fs::path own = gui_test::copy_lessons(h.here() / "mine");
        h.write_config("{\"wordlists\": \"" + own.generic_string() + "\"}");
        outside.serve_archive(zipped_fixture(), "v2");
        outside.publish("<p>Ditmark 1.00</p>");
        auto& app = h.open();

        QVERIFY(gui_test::wait_for_line(
            app, "note: TORVEK has updated the lesson data, but you're using your own copy."));
        QVERIFY(QTest::qWaitFor(
            [&] { return widget<QLabel>(app, "lbl_ver")->text() == "v1.00  (current)"; }, 20000));
        QCOMPARE(app.lesson_data().path(), own.generic_string());
        QVERIFY(gui::look_of(widget<QLabel>(app, "lbl_ver")) == gui::Look::version);
        QVERIFY(h.desktop->questions.empty());
        QVERIFY(!new_version_window(app));
    }

    void newer_version_without_notes_shows_heading_and_buttons_only() {
        Harness h;
        Outside outside;
        install_fixture(h, "v1");
        outside.serve_archive(zipped_fixture(), "v1");  // the data is up to date
        outside.publish("<p>version 2.0</p>");
        auto& app = h.open();

        QVERIFY(QTest::qWaitFor([&] { return new_version_window(app) != nullptr; }, 20000));
        QWidget* window = new_version_window(app);
        // With no notes on the page the text field is left out altogether, not shown empty.
        QVERIFY(!window->findChild<QPlainTextEdit*>());
        QVERIFY(window->findChild<QPushButton*>("download"));
        window->findChild<QPushButton*>("not_now")->click();
        QVERIFY(QTest::qWaitFor([&] { return new_version_window(app) == nullptr; }, 5000));
        QVERIFY(h.desktop->urls.empty());
        QVERIFY(h.desktop->questions.empty());
    }

    void offline_checks_leave_no_sign() {
        Harness h;  // every outside address points where nothing listens
        install_fixture(h, "v1");
        auto& app = h.open();
        // The spy is set up right after open(), before the next line lets events run, so that it
        // does not miss the signal.
        QSignalSpy ended(&app.startup(), &gui::StartupPanel::checks_ended);
        QVERIFY(gui_test::wait_for_line(app, "loaded 10 lessons"));
        // Both checks have run to their end, and left no sign.
        QVERIFY(ended.count() == 1 || ended.wait(20000));
        QVERIFY(!app.context().tasks().running(gui::Task::data_check));
        QVERIFY(!app.context().tasks().running(gui::Task::version_check));
        QCOMPARE(widget<QLabel>(app, "lbl_ver")->text(), QString("v1.00"));
        QVERIFY(h.desktop->questions.empty());
        QVERIFY(!new_version_window(app));
    }

    void first_run_yes_installs_from_the_archive_server() {
        Harness h;
        Outside outside;
        outside.serve_archive(zipped_fixture(), "v7");
        outside.publish(PAGE_NEWER);
        // The answers are used in the order of the questions, so the first belongs to the data and
        // the second to the voice. Turning them round would install no lessons.
        h.desktop->answers = {true, false};  // download the data; no voice
        auto& app = h.open();

        QVERIFY(gui_test::wait_for_line(app, "loaded 10 lessons", 30000));
        // The rest of the line varies, so only its known part is given, with false as the last
        // argument. The lines about failed downloads are looked for in the same way.
        QVERIFY(gui_test::wait_for_line(app, "installed ", 1000, false));
        // The bar counted the archive's bytes to the last.
        const auto* bar = widget<QProgressBar>(app, "install_progress");
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(h.desktop->questions.size(), size_t(2));
        // rfind() with position 0 can match only at the very start, so comparing its result with 0
        // asks whether the text begins with these words.
        QVERIFY(h.desktop->questions[0].rfind("First run: The TORVEK lesson data isn't", 0) == 0);
        QVERIFY(h.desktop->questions[1].rfind("Voice: No speech voice found.\n\nDownload "
                                              "en_US-lessac-high now?",
                                              0) == 0);
        QCOMPARE(app.lesson_data().path(), base::display(setup::wordlists_path()));
        QCOMPARE(app.picker().values().cls, std::string("BC1"));
        // The settings were saved with the installed data's path.
        QCOMPARE(gui::config_text(base::read_json(h.saved()), "wordlists").value_or(""),
                 base::display(setup::wordlists_path()));
        // A first-run download starts no update check.
        QTest::qWait(500);
        // A newer version is published on the server, so a check would have changed the label too.
        // The count shows that the page was not even asked for.
        QCOMPARE(outside.version_gets(), 0);
        QCOMPARE(widget<QLabel>(app, "lbl_ver")->text(), QString("v1.00"));
    }

    void first_run_with_a_voice_installed_asks_no_voice_question() {
        Harness h;
        Outside outside;
        outside.serve_archive(zipped_fixture(), "v7");
        // In place before the window opens, so its scan finds a voice. One byte is enough, as the
        // model is listed here and not run.
        testing_support::write_bytes(h.here() / "appdata" / "voices" / "en_US-test-high.onnx", "x");
        h.desktop->answers = {true};
        auto& app = h.open();
        QVERIFY(gui_test::wait_for_line(app, "loaded 10 lessons", 30000));
        // Time for a second question to appear. Only then does a count of one mean that the voice
        // was not asked about.
        QTest::qWait(200);
        QCOMPARE(h.desktop->questions.size(), size_t(1));
        QVERIFY(gui_test::wait_for_line(app, "1 voice model(s)"));
    }

    void the_voice_offer_downloads_the_default_voice() {
        Harness h;
        Outside outside;
        outside.serve_archive(zipped_fixture(), "v7");
        // The voice repository on loopback, serving the test voice as the default voice.
        const fs::path voice = testing_support::fixtures() / "voice";
        LoopbackHttpServer repo([&](const ServerRequest& r) {
            ServerReply reply;
            const std::string base = "/voices/en/en_US/lessac/high/en_US-lessac-high";
            // A voice is two files, the model and its description of the same name with ".json"
            // added. Both must be served; any other target gets a 404.
            if (r.target == base + ".onnx.json") {
                reply.body = testing_support::read_bytes(voice / "test_voice.onnx.json");
            } else if (r.target == base + ".onnx") {
                reply.body = testing_support::read_bytes(voice / "test_voice.onnx");
            } else {
                reply.status = 404;
                reply.reason = "Not Found";
            }
            return reply;
        });
        // Set before the window opens. The path ends in a slash, and the program adds the
        // language, voice and quality folders that the handler above expects.
        qputenv("TORVEK_VOICE_REPO", QByteArray::fromStdString(repo.url("/voices/")));
        h.desktop->answers = {true, true};  // the data, then the voice
        auto& app = h.open();
        QVERIFY(gui_test::wait_for_line(app, "voice installed", 30000));
        // The scan after the install puts the new voice into the menu.
        QVERIFY(gui_test::wait_for_line(app, "1 voice model(s)", 20000));
        const std::string model =
            base::display(h.here() / "appdata" / "voices" / "en_US-lessac-high.onnx");
        // The new voice must also be the chosen one: its path is what a render would use, and its
        // label is what the settings show.
        QCOMPARE(app.settings().voice_path(), model);
        QCOMPARE(app.settings().voice_label(), setup::voice_label(model));
    }

    void a_failed_voice_download_says_how_to_fetch_it() {
        Harness h;
        Outside outside;
        outside.serve_archive(zipped_fixture(), "v7");
        h.desktop->answers = {true, true};  // the voice repository points where nothing listens
        auto& app = h.open();
        QVERIFY(gui_test::wait_for_line(app, "voice download failed: ", 30000, false));
        QVERIFY(gui_test::wait_for_line(
            app,
            "  you can fetch it with the voice downloader: orvy_setup --voice en_US-lessac-high"
            "  (then press Rescan)"));
        QTest::qWait(300);
        // The one line comes from the scan at start. A second would mean that the failed download
        // had set off another scan, for which there is nothing new to find.
        QCOMPARE(gui_test::count_lines(app, "0 voice model(s)"), 1);  // no rescan
    }

    void first_run_declined_runs_with_no_lessons() {
        Harness h;
        // No data, no servers and no answers set up: the first-run question gets a No. The window
        // must still open and tell the user two ways to go on.
        auto& app = h.open();
        QVERIFY(gui_test::wait_for_line(
            app,
            "no lesson data. Use Browse to select wordlists.json, or press Download / update."));
        QVERIFY(!app.picker().data());
        QVERIFY(widget<gui::Choice>(app, "cb_cls")->values().isEmpty());
    }

    void a_failed_download_says_so_and_installs_nothing() {
        Harness h;
        Outside outside;  // serves no archive: 404
        h.desktop->answers = {true};
        auto& app = h.open();
        QVERIFY(gui_test::wait_for_line(app, "download failed: ", 20000, false));
        QVERIFY(gui_test::wait_for_line(
            app, "check your connection, or use Browse to point at a copy you already have."));
        QVERIFY(!app.picker().data());
        // Checked on disk as well as in the window, since a failed download must not leave
        // something behind that the next start would take for lessons.
        QVERIFY(!setup::have_data());
    }

    void a_second_install_is_refused_while_one_runs() {
        Harness h;
        Outside outside;
        const fs::path own = gui_test::copy_lessons(h.here() / "mine");
        h.write_config("{\"wordlists\": \"" + own.generic_string() + "\"}");
        // The delay of 1500 ms keeps the first install running long enough for the checks below to
        // find it still at work.
        outside.serve_archive(zipped_fixture(), "v3", 1500);
        h.desktop->answers = {false};  // no voice
        auto& app = h.open();
        QVERIFY(gui_test::wait_for_line(app, "loaded 10 lessons"));

        auto* download = app.findChild<QPushButton*>("b_download");
        download->click();
        // The button waits for the install, with its progress shown; asked
        // anyway, the window refuses.
        QVERIFY(!download->isEnabled());
        QVERIFY(!widget<gui::TaskBar>(app, "install")->isHidden());
        // Calls the install directly, as the disabled button can no longer be clicked. This
        // reaches the window's own refusal, which does not depend on the button.
        app.lesson_data().start_install();
        QVERIFY(gui_test::wait_for_line(
            app, "a lesson-data download is already running; wait for it to finish"));
        // The one install switches the window from the own copy to the installed data.
        QVERIFY(QTest::qWaitFor(
            [&] { return app.lesson_data().path() == base::display(setup::wordlists_path()); },
            30000));
        // One GET for two requests to install: the refused one never reached the server, and it
        // was not put off until later either.
        QCOMPARE(outside.archive_gets(), 1);
        QCOMPARE(gui::config_text(base::read_json(h.saved()), "wordlists").value_or(""),
                 base::display(setup::wordlists_path()));
        // Once it has ended, the button starts an install again.
        QVERIFY(QTest::qWaitFor([&] { return download->isEnabled(); }));
        QVERIFY(widget<gui::TaskBar>(app, "install")->isHidden());
        download->click();
        // Waits for the server to see the second download. The refusal must still stand in the log
        // only once, which shows that this click was accepted.
        QVERIFY(QTest::qWaitFor([&] { return outside.archive_gets() == 2; }, 30000));
        QCOMPARE(gui_test::count_lines(
                     app, "a lesson-data download is already running; wait for it to finish"),
                 1);
    }

    void a_stored_path_that_is_gone_falls_back_to_installed_lessons() {
        Harness h;
        install_fixture(h, "v1");
        // The settings name a file that was never made, while installed lessons are there. The
        // window takes those and puts their path in the field, without asking the first-run
        // question.
        h.write_config("{\"wordlists\": \"" + (h.here() / "gone.json").generic_string() + "\"}");
        auto& app = h.open();
        QVERIFY(gui_test::wait_for_line(app, "loaded 10 lessons"));
        QCOMPARE(app.lesson_data().path(), base::display(setup::wordlists_path()));
    }
};

// Supplies main() for this program; the .moc include below carries the code Qt generates for the
// test class above.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
