// The job queue and batch rendering on the fixture lesson data: jobs added
// from the window's fields, Render all writing tagged MP3 files with cover
// art, failures that stay with their job, names that never leave the output
// folder, the tool and the window writing the same bytes for the same job,
// and the next-step highlighting through add, render and a found phone.
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <regex>

#include "base/files.h"
#include "orvy_gui/fields.h"
#include "orvy_voice/album.h"
#include "tests/orvy_gui/flows_support.h"
#include "tests/orvy_gui/gui_harness.h"
#include "tests/orvy_gui/stall_probe.h"
#include "tests/support/http_server.h"
#include "tests/support/support.h"

using gui_test::Harness;
using gui_test::pick;
namespace fs = std::filesystem;

namespace {

gui::App& open_on(Harness& h, const fs::path& wordlists) {
    h.write_config("{\"wordlists\": \"" + wordlists.generic_string() + "\", \"mins\": \"0.1\"}");
    auto& app = h.open();
    if (!gui_test::wait_for_line(app, "loaded ", 20000, false)) qWarning("no lesson data loaded");
    app.set_field("outdir", (h.here() / "out").string());
    app.set_field(
        "artwork",
        (testing_support::source_dir() / "resources" / "TORVEK-WEXLOR-dark.jpg").string());
    return app;
}

struct Tagged {
    std::string title, artist, albumartist, album, track, genre;
    bool art = false;
};

Tagged read_tags(const fs::path& mp3) {
    TagLib::MPEG::File file(mp3.c_str(), false);
    Tagged t;
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(false);
    if (!tag) return t;
    auto frame = [tag](const char* id) {
        const auto& list = tag->frameListMap()[id];
        return list.isEmpty() ? std::string() : list.front()->toString().to8Bit(true);
    };
    t.title = frame("TIT2");
    t.artist = frame("TPE1");
    t.albumartist = frame("TPE2");
    t.album = frame("TALB");
    t.track = frame("TRCK");
    t.genre = frame("TCON");
    t.art = !tag->frameListMap()["APIC"].isEmpty();
    return t;
}

bool has_line_matching(const gui::App& app, const std::string& pattern) {
    const std::regex re(pattern);
    for (const QString& line : gui_test::log_lines(app)) {
        if (std::regex_match(line.toStdString(), re)) return true;
    }
    return false;
}

QStringList row(const QTreeWidget* tree, int i) {
    QStringList cells;
    for (int c = 0; c < tree->columnCount(); ++c)
        cells << tree->topLevelItem(i)->text(c);
    return cells;
}

// Presses Render all and waits for the summary, measuring meanwhile the
// longest gap between ticks of a 5 ms timer on the UI thread.
int render_and_probe(gui::App& app, const QString& summary) {
    gui_test::StallProbe probe;
    app.b_render->click();
    const bool done = gui_test::wait_for_line(app, summary, 120000);
    probe.stop();
    if (!done) qWarning("no summary line");
    return static_cast<int>(probe.worst_ms());
}

}  // namespace

class JobsTest : public QObject {
    Q_OBJECT
  private slots:
    void three_jobs_one_bad_render_two_tagged_files() {
        Harness h;
        auto& app = open_on(h, gui_test::fixture_wordlists());
        QCOMPARE(gui_test::lit(app), QStringList({"b_add"}));

        pick(app.cb_lesson, "REA Familiarity");
        pick(app.cb_preset, "Recognition");
        app.b_add->click();
        QCOMPARE(gui_test::lit(app), QStringList({"b_add", "b_render"}));

        pick(app.cb_lesson, "REA Words");
        gui_test::type_into(app, "bitrate", "64.0");
        app.b_add->click();
        gui_test::type_into(app, "bitrate", "64");

        pick(app.cb_cls, "BC2");
        pick(app.cb_preset, "QSO Words");
        const fs::path voice = testing_support::fixtures() / "voice" / "test_voice.onnx";
        app.set_field("voice", voice.string());
        app.b_add->click();
        QCOMPARE(app.jobs.size(), size_t(3));
        QCOMPARE(app.jobs[2].voice, voice.string());
        QCOMPARE(row(app.tree, 0),
                 QStringList({"BC1 REA / REA Familiarity", "Recognition", "spelled", "0.1", "15/15",
                              "BC1-REAFamiliarity-Recognition.mp3"}));

        const std::string out = (h.here() / "out").string();
        const int stall =
            render_and_probe(app, QString::fromStdString("done: 2/3 rendered into " + out));
        qInfo("UI thread during the render: longest gap between 5 ms timer ticks %d ms", stall);

        QVERIFY(gui_test::log_lines(app).contains("cover art: TORVEK-WEXLOR-dark.jpg"));
        QVERIFY(
            gui_test::log_lines(app).contains("rendering BC1-REAFamiliarity-Recognition.mp3 ..."));
        QVERIFY(has_line_matching(
            app, "  BC1-REAFamiliarity-Recognition\\.mp3  [0-9]+s  [0-9]+ cards  \\+art"));
        QVERIFY(
            has_line_matching(app, "  BC2-QSOPhrases-QSO\\.mp3  [0-9]+s  [0-9]+ cards  \\+art"));
        QVERIFY(gui_test::log_lines(app).contains(
            "  FAILED BC1-REAWords-Recognition.mp3: kbps: '64.0' is not a whole number"));

        const Tagged first = read_tags(h.here() / "out" / "BC1-REAFamiliarity-Recognition.mp3");
        QCOMPARE(first.title, std::string("REA Familiarity - Recognition - 15/15wpm spelled"));
        QCOMPARE(first.artist, voice::class_name("BC1"));
        QCOMPARE(first.albumartist, voice::class_name("BC1"));
        QCOMPARE(first.album,
                 voice::album_name("drill", "BC1", "REA", "REA Familiarity", "Recognition"));
        QCOMPARE(first.track, std::string("1"));
        QCOMPARE(first.genre, std::string("Speech"));
        QVERIFY(first.art);
        const Tagged third = read_tags(h.here() / "out" / "BC2-QSOPhrases-QSO.mp3");
        QCOMPARE(third.title, std::string("QSO Phrases - QSO Words - 20/12wpm spelled"));
        QCOMPARE(third.track, std::string("3"));
        QVERIFY(third.art);
        QVERIFY(!fs::exists(h.here() / "out" / "BC1-REAWords-Recognition.mp3"));

        // The failed job stays queued; the highlighting moves on to Find phone.
        QCOMPARE(app.jobs.size(), size_t(3));
        QVERIFY(
            gui_test::wait_for_line(app, "next: press Find phone, with VLC open on the handset"));
        QCOMPARE(gui_test::lit(app), QStringList({"b_find"}));
        QVERIFY(app.b_send->isEnabled());
    }

    void a_lesson_named_with_slash_and_question_mark_stays_in_the_output_folder() {
        Harness h;
        const fs::path data = h.here() / "lessons" / "src";
        testing_support::write_bytes(
            data / "wordfilesconfigs" / "wordlists.json",
            R"({"fileOptions": [{"userTarget": "STUDENT", "class": "B/C", "letterGroup": "../up",
                 "display": "Why? A/B: <test>", "fileName": "t.txt"}]})");
        testing_support::write_bytes(data / "wordfiles" / "t.txt", "CQ TEST");
        auto& app = open_on(h, data / "wordfilesconfigs" / "wordlists.json");
        QCOMPARE(app.field("lesson"), std::string("Why? A/B: <test>"));
        app.b_add->click();
        const std::string file = "B_C-Why_A_B__test_-custom.mp3";
        QCOMPARE(app.jobs.at(0).file, file);

        const std::string out = (h.here() / "out").string();
        render_and_probe(app, QString::fromStdString("done: 1/1 rendered into " + out));
        std::vector<fs::path> written;
        for (const auto& entry : fs::recursive_directory_iterator(h.here() / "out"))
            written.push_back(entry.path());
        QCOMPARE(written, std::vector<fs::path>{h.here() / "out" / file});
        QVERIFY(!fs::exists(h.here() / "up"));
        // The title names the content group too, as the orvy_voice tool's does,
        // when the lesson's name does not start with it.
        QCOMPARE(read_tags(written[0]).title,
                 std::string("../up Why? A/B: <test> - custom - 14/14wpm spelled"));
    }

    void the_tool_and_the_window_write_the_same_file() {
        Harness h;
        auto& app = open_on(h, gui_test::fixture_wordlists());
        pick(app.cb_lesson, "REA Words");
        pick(app.cb_preset, "Recognition");
        pick(app.cb_letters, "phonetic");
        const fs::path voice = testing_support::fixtures() / "voice" / "test_voice.onnx";
        app.set_field("voice", voice.string());
        gui_test::type_into(app, "wpm", "18");
        gui_test::type_into(app, "cw_gain", "0.8");
        gui_test::type_into(app, "bitrate", "48");
        app.b_add->click();
        const std::string out = (h.here() / "out").string();
        render_and_probe(app, QString::fromStdString("done: 1/1 rendered into " + out));
        const fs::path window_file = h.here() / "out" / "BC1-REAWords-Recognition.mp3";
        QVERIFY(fs::exists(window_file));

        // The same job on the command line, every value the window's.
        const gui::Job& job = app.jobs.at(0);
        const fs::path tool_file = h.here() / "tool.mp3";
        const auto r = testing_support::run_tool(
            "orvy_voice",
            {"--wordlists",
             gui_test::fixture_wordlists().string(),
             "-t",
             job.who,
             "-C",
             job.cls,
             "-g",
             job.group,
             "-l",
             job.lesson,
             "--preset",
             job.preset,
             "--letters",
             job.letters,
             "--voice",
             job.voice,
             "--mins",
             job.mins,
             "--wpm",
             job.wpm,
             "--fwpm",
             job.fwpm,
             "--freq",
             job.freq,
             "--delay-before",
             job.delay_before,
             "--delay-after",
             job.delay_after,
             "--cw-gain",
             job.cw_gain,
             "--voice-gain",
             job.voice_gain,
             "--voice-rate",
             job.voice_rate,
             "--bitrate",
             job.bitrate,
             "--album",
             voice::album_name(app.field("album_mode"), job.cls, job.group, job.lesson, job.preset),
             "--track",
             "1",
             "--artwork",
             app.field("artwork"),
             "--mp3",
             tool_file.string()});
        QCOMPARE(r.status, 0);
        QVERIFY(testing_support::read_bytes(tool_file) == testing_support::read_bytes(window_file));
    }

    void highlighting_follows_add_render_and_a_found_phone() {
        testing_support::LoopbackHttpServer phone([](const testing_support::ServerRequest&) {
            testing_support::ServerReply reply;
            reply.body = "<title>VLC media player</title>";
            return reply;
        });
        Harness h;
        h.phone.phone_port = phone.port();
        auto& app = open_on(h, gui_test::fixture_wordlists());
        app.set_field("artwork", "");
        QCOMPARE(gui_test::lit(app), QStringList({"b_add"}));
        app.b_add->click();
        QCOMPARE(gui_test::lit(app), QStringList({"b_add", "b_render"}));
        const std::string out = (h.here() / "out").string();
        render_and_probe(app, QString::fromStdString("done: 1/1 rendered into " + out));
        QVERIFY(gui_test::log_lines(app).contains("no cover art set (Settings > Cover art)"));
        QVERIFY(QTest::qWaitFor([&] { return gui_test::lit(app) == QStringList({"b_find"}); }));

        app.set_field("vlc_ip", "127.0.0.1");
        app.b_find->click();
        QVERIFY(gui_test::wait_for_line(app, "found VLC at 127.0.0.1"));
        QCOMPARE(gui_test::lit(app), QStringList({"b_send"}));

        // With the address known, the next render highlights Send at once, with no hint.
        app.b_add->click();
        QCOMPARE(gui_test::lit(app), QStringList({"b_add", "b_render"}));
        render_and_probe(app, QString::fromStdString("done: 2/2 rendered into " + out));
        QVERIFY(QTest::qWaitFor([&] { return gui_test::lit(app) == QStringList({"b_send"}); }));
        QCOMPARE(gui_test::count_lines(app, "next: press Find phone, with VLC open on the handset"),
                 1);

        app._clear_jobs();
        QCOMPARE(gui_test::lit(app), QStringList({"b_add"}));
        app.set_field("lesson", "");
        app._refresh_steps();
        QCOMPARE(gui_test::lit(app), QStringList());
    }

    void a_second_render_all_is_refused_while_one_runs() {
        Harness h;
        auto& app = open_on(h, gui_test::fixture_wordlists());
        app.b_add->click();
        const std::string out = (h.here() / "out").string();
        const QString summary = QString::fromStdString("done: 1/1 rendered into " + out);
        app.b_render->click();
        app.b_render->click();
        QVERIFY(gui_test::wait_for_line(app, summary, 120000));
        QCOMPARE(gui_test::count_lines(app, "a render is already running; wait for it to finish"),
                 1);
        QTest::qWait(300);
        QCOMPARE(gui_test::count_lines(app, summary), 1);
        // Once it has ended, Render all works again.
        app.b_render->click();
        QVERIFY(QTest::qWaitFor([&] { return gui_test::count_lines(app, summary) == 2; }, 120000));
    }

    void remove_keeps_rows_and_jobs_paired() {
        Harness h;
        auto& app = open_on(h, gui_test::fixture_wordlists());
        for (const char* lesson : {"REA Prosigns", "REA Words", "REA Familiarity"}) {
            pick(app.cb_lesson, lesson);
            app.b_add->click();
        }
        pick(app.cb_group, "TIN");
        app.b_add->click();
        app.tree->topLevelItem(2)->setSelected(true);
        app.tree->topLevelItem(0)->setSelected(true);
        app._remove_job();
        QCOMPARE(app.jobs.size(), size_t(2));
        QCOMPARE(app.jobs[0].lesson, std::string("REA Words"));
        QCOMPARE(app.jobs[1].lesson, std::string("TIN Sticky BK"));
        QCOMPARE(app.tree->topLevelItemCount(), 2);
        QCOMPARE(row(app.tree, 0)[0], QString("BC1 REA / REA Words"));
        QCOMPARE(row(app.tree, 1)[0], QString("BC1 TIN / TIN Sticky BK"));
        QCOMPARE(row(app.tree, 1)[5], QString("BC1-TINStickyBK-Familiarity.mp3"));

        app._remove_job();  // nothing selected: nothing removed
        QCOMPARE(app.jobs.size(), size_t(2));
        app._clear_jobs();
        QVERIFY(app.jobs.empty());
        QCOMPARE(app.tree->topLevelItemCount(), 0);
    }

    void refusals_of_an_empty_queue_and_a_missing_lesson() {
        Harness h;
        auto& app = h.open();  // no lesson data: the first-run question is declined
        QVERIFY(gui_test::wait_for_line(app, "no lesson data. ", 20000, false));
        app.b_add->click();
        app.b_render->click();
        QVERIFY(gui_test::wait_for_line(app, "pick a lesson first"));
        QVERIFY(gui_test::wait_for_line(app, "queue is empty"));
        QVERIFY(app.jobs.empty());
    }

    void an_output_folder_that_cannot_be_made_renders_nothing() {
        Harness h;
        auto& app = open_on(h, gui_test::fixture_wordlists());
        testing_support::write_bytes(h.here() / "file", "x");
        const std::string out = (h.here() / "file" / "out").string();
        app.set_field("outdir", out);
        app.b_add->click();
        app.b_render->click();
        QVERIFY(gui_test::wait_for_line(
            app, "cannot create the output folder " + QString::fromStdString(out), 20000, false));
        QTest::qWait(300);
        QVERIFY(!gui_test::wait_for_line(app, "done: ", 10, false));
        QVERIFY(!app._rendered);
        QVERIFY(!app.b_send->isEnabled());
        // The refusal flag was dropped: the next press renders again.
        app.set_field("outdir", (h.here() / "out").string());
        app.b_render->click();
        QVERIFY(gui_test::wait_for_line(app, "done: 1/1 rendered into ", 120000, false));
    }
};

QTEST_MAIN(JobsTest)
#include "jobs_test.moc"
