// What the window keeps across a restart: the values shown for each lesson
// and preset, and the job list with each job's state and file; a job list
// file that cannot be read is kept aside and the list starts empty.
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "base/files.h"
#include "orvy_gui/jobs/job_queue.h"
#include "orvy_gui/jobs/queue_file.h"
#include "orvy_gui/settings/settings_file.h"
#include "orvy_gui/widgets/fields.h"
#include "tests/orvy_gui/flows_support.h"
#include "tests/orvy_gui/gui_harness.h"
#include "tests/support/support.h"

using gui_test::Harness;
using gui_test::pick;
using gui_test::queue_of;
using gui_test::widget;
namespace fs = std::filesystem;

namespace {

// The window on the fixture lesson data, its Output folder kept in the settings file.
gui::App& open_with_stored_output(Harness& h) {
    return gui_test::open_on_fixture(
        h, ", \"mins\": \"0.1\", \"outdir\": \"" + (h.here() / "out").generic_string() + "\"");
}

// Closes the window (which saves) and opens it again on the same folder.
gui::App& restart(Harness& h) {
    h.window->close();
    h.window.reset();
    auto& app = h.open();
    if (!gui_test::wait_for_line(app, "loaded 10 lessons")) qWarning("lesson data did not load");
    return app;
}

fs::path queue_file(const Harness& h) {
    return h.saved().parent_path() / gui::QUEUE_NAME;
}

std::string shown(const gui::App& app) {
    const gui::LessonSettings s = app.settings().values();
    return s.wpm + "/" + s.fwpm + " " + s.freq + " Hz " + s.delay_before + "+" + s.delay_after;
}

}  // namespace

class KeptTest : public QObject {
    Q_OBJECT
  private slots:
    // Each lesson and preset comes back with the values the user left it with;
    // one the user did not change shows its preset's.
    void the_values_shown_come_back_for_each_lesson_and_preset() {
        Harness h;
        auto& app = open_with_stored_output(h);
        pick(widget<gui::Choice>(app, "cb_cls"), "BC2");
        pick(widget<gui::Choice>(app, "cb_preset"), "QSO Words");
        const std::string qso_preset = shown(app);
        const gui::LessonSettings qso = app.settings().values();
        gui_test::type_into(app, "wpm", "25");
        gui_test::type_into(app, "freq", "650");
        const std::string qso_mine = shown(app);
        QVERIFY(qso_mine != qso_preset);
        pick(widget<gui::Choice>(app, "cb_cls"), "BC1");
        pick(widget<gui::Choice>(app, "cb_lesson"), "REA Words");
        pick(widget<gui::Choice>(app, "cb_preset"), "Recognition");
        const std::string rea_preset = shown(app);
        gui_test::type_into(app, "delay_before", "4.5");
        const std::string rea_mine = shown(app);
        pick(widget<gui::Choice>(app, "cb_lesson"), "REA Familiarity");
        const std::string other = shown(app);

        auto& again = restart(h);
        // The last choice comes back as it was shown.
        QCOMPARE(again.picker().values().lesson, std::string("REA Familiarity"));
        QCOMPARE(shown(again), other);
        pick(widget<gui::Choice>(again, "cb_lesson"), "REA Words");
        pick(widget<gui::Choice>(again, "cb_preset"), "Recognition");
        QCOMPARE(shown(again), rea_mine);
        pick(widget<gui::Choice>(again, "cb_cls"), "BC2");
        pick(widget<gui::Choice>(again, "cb_preset"), "QSO Words");
        QCOMPARE(shown(again), qso_mine);
        // Put back as the preset has them, they are no longer kept.
        gui_test::type_into(again, "wpm", QString::fromStdString(qso.wpm));
        gui_test::type_into(again, "freq", QString::fromStdString(qso.freq));
        QCOMPARE(shown(again), qso_preset);
        again.save_settings();
        const auto saved = base::Json::parse(h.read_config());
        QCOMPARE(saved["shown"].size(), size_t(1));
        QVERIFY(saved["shown"].contains("STUDENT | BC1 | REA | REA Words | Recognition"));
        QVERIFY(saved["shown"]["STUDENT | BC1 | REA | REA Words | Recognition"]["delay_before"] ==
                base::Json("4.5"));
    }

    // The job list comes back with its states, the files made, the reasons
    // of failures and each job's draws; a done job whose file has gone is
    // queued again.
    void the_job_list_comes_back_with_its_states_and_files() {
        Harness h;
        auto& app = open_with_stored_output(h);
        const fs::path bad_voice = testing_support::fixtures() / "voice" / "not_a_voice.onnx";
        int i = 0;
        for (const char* lesson : {"REA Prosigns", "REA Words", "REA Familiarity"}) {
            pick(widget<gui::Choice>(app, "cb_lesson"), lesson);
            gui_test::edit_lesson(
                app, [&](gui::LessonSettings& s) { s.voice = i == 1 ? bad_voice.string() : ""; });
            widget<QPushButton>(app, "b_add")->click();
            ++i;
        }
        pick(widget<gui::Choice>(app, "cb_lesson"), "REA Prosigns");
        pick(widget<gui::Choice>(app, "cb_preset"), "(no preset)");
        widget<QPushButton>(app, "b_add")->click();
        QCOMPARE(queue_of(app)->size(), 4);
        // Three rendered (one failing), the fourth added after the render.
        const gui::QueuedJob fourth = queue_of(app)->at(3);
        queue_of(app)->remove_rows({3});
        widget<QPushButton>(app, "b_render")->click();
        QVERIFY(gui_test::wait_for_line(app, "done: 2/3 rendered into ", 120000, false));
        QVERIFY(QTest::qWaitFor([&] { return widget<QPushButton>(app, "b_render")->isEnabled(); }));
        queue_of(app)->add(fourth);
        const std::vector<gui::QueuedJob> before = queue_of(app)->rows();
        QCOMPARE(before[1].state, gui::JobState::failed);
        QVERIFY(fs::exists(queue_file(h)));

        auto& again = restart(h);
        QVERIFY(QTest::qWaitFor([&] { return queue_of(again)->size() == 4; }));
        for (int r = 0; r < 4; ++r) {
            const gui::QueuedJob& now = queue_of(again)->at(r);
            const gui::QueuedJob& was = before[static_cast<size_t>(r)];
            QCOMPARE(now.asked.file, was.asked.file);
            QVERIFY(now.asked.settings == was.asked.settings);
            QVERIFY(now.asked.choice == was.asked.choice);
            QCOMPARE(now.state, was.state);
            QCOMPARE(now.reason, was.reason);
            QCOMPARE(now.bytes, was.bytes);
            QCOMPARE(now.seconds, was.seconds);
            QCOMPARE(now.estimate, was.estimate);
            QCOMPARE(now.lesson.seed, was.lesson.seed);
            QCOMPARE(gui::state_text(now), gui::state_text(was));
        }
        QCOMPARE(queue_of(again)->at(0).state, gui::JobState::done);
        QCOMPARE(queue_of(again)->at(3).state, gui::JobState::queued);

        // A file removed behind the window's back: its job is queued again.
        fs::remove(h.here() / "out" / queue_of(again)->at(0).asked.file);
        auto& third = restart(h);
        QVERIFY(QTest::qWaitFor([&] { return queue_of(third)->size() == 4; }));
        QCOMPARE(queue_of(third)->at(0).state, gui::JobState::queued);
        QCOMPARE(queue_of(third)->at(2).state, gui::JobState::done);
        // Cleared, the list stays empty after a restart.
        widget<QPushButton>(third, "b_clear")->click();
        auto& fourth_start = restart(h);
        QTest::qWait(200);
        QVERIFY(queue_of(fourth_start)->empty());
    }

    // A job list file that cannot be read is kept aside, said once in the
    // log, and the window starts with an empty list, which it keeps anew.
    void an_unreadable_job_list_is_kept_aside() {
        const struct {
            const char* name;
            std::string text;
        } cases[] = {
            {"not JSON", "{\"jobs\": [{\"file\": \"a.mp3\""},
            {"an unknown state", R"({"jobs": [{"file": "a.mp3", "state": "lost"}]})"},
            {"a job that is a text", R"({"jobs": ["a.mp3"]})"},
        };
        for (const auto& c : cases) {
            Harness h;
            // Where the window keeps its list: beside its settings file.
            h.write_config("{\"wordlists\": \"" + gui_test::fixture_wordlists().generic_string() +
                           "\"}");
            const fs::path file = h.config().parent_path() / gui::QUEUE_NAME;
            testing_support::write_bytes(file, c.text);
            auto& app = h.open();
            QVERIFY(gui_test::wait_for_line(app, "loaded 10 lessons"));
            const fs::path aside = h.config().parent_path() /
                                   (std::string(gui::QUEUE_NAME) + ".broken-" + gui::today_text());
            QVERIFY2(testing_support::read_bytes(aside) == c.text, c.name);
            int told = 0;
            for (const QString& line : gui_test::log_lines(app))
                told += line.startsWith("The job list file ") &&
                        line.endsWith(QString::fromStdString(
                            "It was kept as " + base::display(aside.filename()) +
                            "; the window starts with an empty job list."));
            QCOMPARE(told, 1);
            QVERIFY(queue_of(app)->empty());
            QVERIFY(h.desktop->errors.empty());
            widget<QPushButton>(app, "b_add")->click();
            QCOMPARE(queue_of(app)->size(), 1);
            const auto kept = gui::read_queue(file, gui::today_text());
            QCOMPARE(kept.problem, std::string());
            QCOMPARE(kept.jobs.size(), size_t(1));
            QCOMPARE(testing_support::read_bytes(aside), c.text);
        }
    }
};

QTEST_MAIN(KeptTest)
#include "kept_test.moc"
