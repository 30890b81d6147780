// Lesson selection on the fixture lesson data: loading it, the cascade of
// menus, the preset filling the five settings fields while keeping what the
// user typed, and the voice scan.
#include <QAbstractItemView>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <filesystem>

#include "base/files.h"
#include "orvy_gui/panels/preview_panel.h"
#include "orvy_gui/widgets/fields.h"
#include "orvy_gui/widgets/styles.h"
#include "orvy_gui/widgets/timeline_view.h"
#include "orvy_setup/voices.h"
#include "orvy_voice/lesson_data.h"
#include "tests/orvy_gui/flows_support.h"
#include "tests/orvy_gui/gui_harness.h"
#include "tests/support/support.h"

using gui_test::Harness;
using gui_test::items;
using gui_test::open_on_fixture;
using gui_test::pick;
using gui_test::queue_of;
using gui_test::widget;
namespace fs = std::filesystem;

namespace {

// Opens the window on the fixture lesson data (a stored path) and waits until it has loaded.
QStringList preset_values(const gui::App& app) {
    QStringList out;
    const gui::LessonSettings s = app.settings().values();
    for (const std::string* value : {&s.wpm, &s.fwpm, &s.freq, &s.delay_before, &s.delay_after})
        out << QString::fromStdString(*value);
    return out;
}

}  // namespace

class LessonsTest : public QObject {
    Q_OBJECT
  private slots:
    void loading_fills_the_cascade_and_the_preset_fields() {
        Harness h;
        auto& app = open_on_fixture(h);
        QVERIFY(app.picker().data() && app.picker().data()->presets &&
                app.picker().data()->wordifier);
        QCOMPARE(items(widget<gui::Choice>(app, "cb_who")), QStringList({"STUDENT", "INSTRUCTOR"}));
        QCOMPARE(app.picker().values().who, std::string("STUDENT"));
        QCOMPARE(items(widget<gui::Choice>(app, "cb_cls")), QStringList({"BC1", "BC2", "INT"}));
        QCOMPARE(app.picker().values().cls, std::string("BC1"));
        QCOMPARE(items(widget<gui::Choice>(app, "cb_group")), QStringList({"REA", "TIN"}));
        QCOMPARE(app.picker().values().group, std::string("REA"));
        // Ordered by "sort" (missing counts as 0).
        QCOMPARE(items(widget<gui::Choice>(app, "cb_lesson")),
                 QStringList({"REA Prosigns", "REA Words", "REA Familiarity"}));
        QCOMPARE(app.picker().values().lesson, std::string("REA Prosigns"));
        QCOMPARE(items(widget<gui::Choice>(app, "cb_preset")),
                 QStringList({"Familiarity", "Recognition", "Sending Drill (beta)", "Hand-edited",
                              "(no preset)"}));
        QCOMPARE(app.picker().values().preset, std::string("Familiarity"));
        // Familiarity: wpm 18 then 20 (the later key wins), fwpm 10, no tone,
        // thinking 1 s, after-thinking 0.5 s.
        QCOMPARE(preset_values(app), QStringList({"20", "10", "500", "1", "0.5"}));
        QVERIFY(app.settings().edited().empty());
        const QStringList log = gui_test::log_lines(app);
        QVERIFY(log.contains("Ditmark v1.00"));
        QVERIFY(!log.contains("warning: wordify.json not found, voice will be rough"));
        QCOMPARE(gui_test::lit(app), QStringList({"b_add"}));
    }

    void choosing_down_the_cascade_resets_what_lies_below() {
        Harness h;
        auto& app = open_on_fixture(h);
        pick(widget<gui::Choice>(app, "cb_lesson"), "REA Words");
        QCOMPARE(app.picker().values().lesson, std::string("REA Words"));
        pick(widget<gui::Choice>(app, "cb_group"), "TIN");
        QCOMPARE(items(widget<gui::Choice>(app, "cb_lesson")), QStringList({"TIN Sticky BK"}));
        QCOMPARE(app.picker().values().lesson, std::string("TIN Sticky BK"));

        // A new class: its presets; the chosen preset survives when the class offers it.
        pick(widget<gui::Choice>(app, "cb_preset"), "Recognition");
        pick(widget<gui::Choice>(app, "cb_cls"), "BC2");
        QCOMPARE(items(widget<gui::Choice>(app, "cb_group")), QStringList({"QSO"}));
        QCOMPARE(items(widget<gui::Choice>(app, "cb_lesson")),
                 QStringList({"QSO Phrases", "Signal Reports"}));
        QCOMPARE(items(widget<gui::Choice>(app, "cb_preset")),
                 QStringList({"Recognition", "QSO Words", "(no preset)"}));
        QCOMPARE(app.picker().values().preset, std::string("Recognition"));
        // ... and falls back to the first one when it does not.
        pick(widget<gui::Choice>(app, "cb_preset"), "QSO Words");
        QCOMPARE(preset_values(app), QStringList({"20", "12", "500", "1", "0"}));
        pick(widget<gui::Choice>(app, "cb_cls"), "INT");
        QCOMPARE(items(widget<gui::Choice>(app, "cb_preset")),
                 QStringList({"Words", "Lost Speed (missing)", "(no preset)"}));
        QCOMPARE(app.picker().values().preset, std::string("Words"));

        // INSTRUCTOR has a class stored as the number 1 and one as the text "1".
        pick(widget<gui::Choice>(app, "cb_who"), "INSTRUCTOR");
        QCOMPARE(app.picker().values().cls, std::string("1"));
        QCOMPARE(items(widget<gui::Choice>(app, "cb_group")), QStringList({"Recap"}));
        QCOMPARE(items(widget<gui::Choice>(app, "cb_lesson")), QStringList({"Coastal Recap"}));
        // No presets for this class: only "(no preset)", chosen; nothing is filled.
        const QStringList before = preset_values(app);
        QCOMPARE(items(widget<gui::Choice>(app, "cb_preset")), QStringList({"(no preset)"}));
        QCOMPARE(app.picker().values().preset, std::string("(no preset)"));
        QCOMPARE(preset_values(app), before);
        QCOMPARE(app.picker().preset(), std::string());
    }

    // A preset whose file is missing is listed greyed out as "(missing)",
    // with the reason in its hover help, and cannot be chosen: the keys pass
    // over it and say why in the log, as a click on it does.
    void a_preset_whose_file_is_missing_is_listed_as_unavailable() {
        Harness h;
        auto& app = open_on_fixture(h);
        auto* presets = widget<gui::Choice>(app, "cb_preset");
        pick(widget<gui::Choice>(app, "cb_cls"), "INT");
        QCOMPARE(app.picker().values().preset, std::string("Words"));
        const int lost = static_cast<int>(items(presets).indexOf("Lost Speed (missing)"));
        QVERIFY(lost > 0);
        QVERIFY(!presets->isAvailable(lost));
        QVERIFY(presets->isAvailable(0));
        QCOMPARE(presets->itemData(lost, Qt::ToolTipRole).toString(),
                 QString("its file INT_lost.json is missing"));
        const QString why =
            "preset Lost Speed (missing) cannot be chosen: its file INT_lost.json is missing";
        QTest::keyClick(presets, Qt::Key_Down);
        QCOMPARE(app.picker().values().preset, std::string("(no preset)"));
        QCOMPARE(gui_test::count_lines(app, why), 1);
        // Typing its first letter chooses nothing and says why again.
        QTest::keyClick(presets, Qt::Key_L);
        QCOMPARE(app.picker().values().preset, std::string("(no preset)"));
        QCOMPARE(gui_test::count_lines(app, why), 2);
        // Going up from "(no preset)" passes it too; "Words" is chosen.
        QTest::keyClick(presets, Qt::Key_Up);
        QCOMPARE(app.picker().values().preset, std::string("Words"));
        QCOMPARE(gui_test::count_lines(app, why), 3);
        // A click on it in the open list: the list closes, the choice stays, the log says why.
        presets->showPopup();
        QAbstractItemView* list = presets->view();
        QVERIFY(QTest::qWaitFor([&] { return list->isVisible(); }));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(lost, 0)).center());
        QCOMPARE(app.picker().values().preset, std::string("Words"));
        QCOMPARE(gui_test::count_lines(app, why), 4);
        // A stored choice of that preset is not kept either.
        gui_test::edit_choice(app, [&](gui::LessonChoice& c) { c.preset = "Lost Speed"; });
        pick(widget<gui::Choice>(app, "cb_cls"), "INT");
        QCOMPARE(app.picker().values().preset, std::string("Words"));
    }

    // A lesson whose file is missing is listed greyed out as "(file missing)"
    // and never chosen by the cascade: the first lesson whose file is there
    // is, in the first class and content that have one.
    void a_lesson_whose_file_is_missing_is_listed_as_unavailable_and_passed_over() {
        const struct {
            std::vector<const char*> removed;
            const char* group;
            QStringList lessons;
            const char* chosen;
        } cases[] = {
            {{"BC1_prosigns.JSON"},
             "REA",
             {"REA Prosigns (file missing)", "REA Words", "REA Familiarity"},
             "REA Words"},
            {{"BC1_prosigns.JSON", "BC1_REA_words.txt", "BC1_REA_fam.json"},
             "TIN",
             {"TIN Sticky BK"},
             "TIN Sticky BK"},
        };
        for (const auto& c : cases) {
            Harness h;
            const fs::path wordlists = gui_test::copy_lessons(h.here() / "mine");
            for (const char* name : c.removed)
                fs::remove(wordlists.parent_path().parent_path() / "wordfiles" / name);
            h.write_config("{\"wordlists\": \"" + wordlists.generic_string() + "\"}");
            auto& app = h.open();
            QVERIFY(gui_test::wait_for_line(app, "loaded 10 lessons"));
            QCOMPARE(app.picker().values().cls, std::string("BC1"));
            QCOMPARE(app.picker().values().group, std::string(c.group));
            auto* lessons = widget<gui::Choice>(app, "cb_lesson");
            QCOMPARE(items(lessons), c.lessons);
            QCOMPARE(app.picker().values().lesson, std::string(c.chosen));
            // The Preview draws the chosen lesson: nothing could not be read.
            QVERIFY(QTest::qWaitFor(
                [&] { return !app.preview().timeline()->timeline().pieces.empty(); }));
            QVERIFY(!gui_test::wait_for_line(app, "cannot read", 10, false));
        }
        // In the first case's group the missing lesson is greyed with its reason.
        Harness h;
        const fs::path wordlists = gui_test::copy_lessons(h.here() / "mine");
        fs::remove(wordlists.parent_path().parent_path() / "wordfiles" / "BC1_prosigns.JSON");
        h.write_config("{\"wordlists\": \"" + wordlists.generic_string() + "\"}");
        auto& app = h.open();
        QVERIFY(gui_test::wait_for_line(app, "loaded 10 lessons"));
        auto* lessons = widget<gui::Choice>(app, "cb_lesson");
        QVERIFY(!lessons->isAvailable(0) && lessons->isAvailable(1));
        QCOMPARE(lessons->reason(0), QString("its file BC1_prosigns.JSON is missing"));
        QTest::keyClick(lessons, Qt::Key_Home);
        QCOMPARE(app.picker().values().lesson, std::string("REA Words"));
        QVERIFY(gui_test::wait_for_line(app,
                                        "lesson REA Prosigns (file missing) cannot be chosen: its "
                                        "file BC1_prosigns.JSON is missing"));
        // A stored choice of it is not restored.
        gui::LessonChoice stored = app.picker().values();
        stored.lesson = "REA Prosigns";
        app.picker().restore_choice(stored);
        QCOMPARE(app.picker().values().lesson, std::string("REA Words"));
    }

    // Greyed out means drawn in the muted colour, not the text's, in both
    // palettes: the style sheet's colour for the list does not hide it.
    void unavailable_items_are_drawn_greyed_in_both_palettes() {
        for (const char* theme : {"light", "dark"}) {
            Harness h;
            auto& app = open_on_fixture(h, std::string(", \"theme\": \"") + theme + "\"");
            h.window->show();
            QVERIFY(QTest::qWaitForWindowExposed(h.window.get()));
            auto* presets = widget<gui::Choice>(app, "cb_preset");
            pick(widget<gui::Choice>(app, "cb_cls"), "INT");
            presets->showPopup();
            QAbstractItemView* list = presets->view();
            QVERIFY(QTest::qWaitFor([&] { return list->isVisible(); }));
            const QImage shot = list->viewport()->grab().toImage();
            const gui::Palette& p = gui::palette(theme);
            const QColor field(p.field), text(p.text);
            // The row's pixel that stands out most from the list's background.
            const auto ink = [&](int row) {
                const QRect r =
                    list->visualRect(list->model()->index(row, 0)).intersected(shot.rect());
                QColor best = field;
                int most = -1;
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x) {
                        const QColor c = shot.pixelColor(x, y);
                        const int d = std::abs(c.red() - field.red()) +
                                      std::abs(c.green() - field.green()) +
                                      std::abs(c.blue() - field.blue());
                        if (d > most) {
                            most = d;
                            best = c;
                        }
                    }
                return best;
            };
            const auto distance = [](const QColor& a, const QColor& b) {
                return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                       std::abs(a.blue() - b.blue());
            };
            const int lost = static_cast<int>(items(presets).indexOf("Lost Speed (missing)"));
            const int available = static_cast<int>(items(presets).indexOf("(no preset)"));
            QVERIFY2(distance(ink(available), text) < 60, theme);
            QVERIFY2(distance(ink(lost), text) > 150, theme);
            presets->hidePopup();
        }
    }

    void typed_values_survive_a_preset_choice_until_the_lesson_changes() {
        Harness h;
        auto& app = open_on_fixture(h);
        gui_test::type_into(app, "wpm", "18");
        QCOMPARE(app.settings().edited(), std::set<std::string>{"wpm"});
        pick(widget<gui::Choice>(app, "cb_preset"), "Recognition");
        // Recognition: 15/15, thinking 2.5 s, nothing after.
        QCOMPARE(preset_values(app), QStringList({"18", "15", "500", "2.5", "0"}));
        QVERIFY(gui_test::wait_for_line(app, "preset Recognition: kept your wpm"));

        // Two kept fields are named in table order.
        gui_test::type_into(app, "delay_after", "3");
        pick(widget<gui::Choice>(app, "cb_preset"), "Familiarity");
        QCOMPARE(preset_values(app), QStringList({"18", "10", "500", "1", "3"}));
        QVERIFY(gui_test::wait_for_line(app, "preset Familiarity: kept your wpm, delay_after"));

        // Another lesson forgets the edits and refills all five.
        pick(widget<gui::Choice>(app, "cb_lesson"), "REA Words");
        QCOMPARE(preset_values(app), QStringList({"20", "10", "500", "1", "0.5"}));
        QVERIFY(app.settings().edited().empty());
        pick(widget<gui::Choice>(app, "cb_preset"), "Recognition");
        QCOMPARE(preset_values(app), QStringList({"15", "15", "500", "2.5", "0"}));
        QCOMPARE(gui_test::count_lines(app, "preset Recognition: kept your wpm"), 1);
    }

    void a_preset_that_does_not_load_fills_nothing() {
        Harness h;
        auto& app = open_on_fixture(h);
        gui_test::edit_choice(app, [&](gui::LessonChoice& c) { c.preset = "No Such Preset"; });
        app.picker().fill_preset(true);
        QCOMPARE(preset_values(app), QStringList({"20", "10", "500", "1", "0.5"}));
    }

    void reloading_resets_the_cascade() {
        Harness h;
        auto& app = open_on_fixture(h);
        pick(widget<gui::Choice>(app, "cb_cls"), "BC2");
        gui_test::type_into(app, "wpm", "33");
        h.desktop->files = {gui_test::fixture_wordlists().string()};
        app.lesson_data().browse();
        QCOMPARE(app.picker().values().cls, std::string("BC1"));
        QCOMPARE(app.picker().values().lesson, std::string("REA Prosigns"));
        // BC2 made the preset Recognition, which BC1 offers too; the typed 33 is gone.
        QCOMPARE(app.picker().values().preset, std::string("Recognition"));
        QCOMPARE(app.settings().values().wpm, std::string("15"));
    }

    // Enter in the wordlists.json box loads the typed path; Browse opens
    // where that path points.
    void enter_loads_a_typed_path_and_browse_starts_there() {
        Harness h;
        auto& app = h.open();
        QVERIFY(gui_test::wait_for_line(app,
                                        "no lesson data. Use Browse to select wordlists.json, "
                                        "or press Download / update."));
        QVERIFY(!app.picker().data());
        const fs::path copy = gui_test::copy_lessons(h.here() / "mine");
        gui_test::type_into(app, "wordlists", QString::fromStdString(copy.string()));
        QTest::keyClick(app.findChild<QLineEdit*>("wordlists"), Qt::Key_Return);
        QVERIFY(gui_test::wait_for_line(app, "loaded 10 lessons"));
        QVERIFY(app.picker().data());
        app.lesson_data().browse();
        QCOMPARE(h.desktop->starts.back(), copy.string());
    }

    void broken_or_missing_data_keeps_what_was_loaded() {
        Harness h;
        auto& app = open_on_fixture(h);
        const auto loaded = app.picker().data();

        testing_support::write_bytes(h.here() / "bad" / "wordlists.json", "{\"fileOptions\": 3}");
        h.desktop->files = {(h.here() / "bad" / "wordlists.json").string()};
        app.lesson_data().browse();
        QCOMPARE(h.desktop->errors.size(), size_t(1));
        QVERIFY(h.desktop->errors[0].rfind("Lesson data: ", 0) == 0);
        QCOMPARE(app.picker().data(), loaded);

        // A broken wordify.json beside good lessons: the same, as one unit.
        const fs::path copy = gui_test::copy_lessons(h.here() / "copy");
        testing_support::write_bytes(h.here() / "copy" / "src" / "configs" / "wordify.json", "{");
        app.lesson_data().set_path(copy.string());
        app.load_data();
        QCOMPARE(h.desktop->errors.size(), size_t(2));
        QCOMPARE(app.picker().data(), loaded);

        const std::string gone = (h.here() / "gone.json").string();
        app.lesson_data().set_path(gone);
        app.load_data();
        QVERIFY(gui_test::wait_for_line(app, QString::fromStdString("not found: " + gone)));
        QCOMPARE(app.picker().data(), loaded);
    }

    void data_without_rules_or_presets_still_loads() {
        Harness h;
        const fs::path copy = gui_test::copy_lessons(h.here() / "plain");
        fs::remove_all(h.here() / "plain" / "src" / "configs");
        fs::remove_all(h.here() / "plain" / "src" / "presets");
        h.write_config("{\"wordlists\": \"" + copy.generic_string() + "\"}");
        auto& app = h.open();
        QVERIFY(gui_test::wait_for_line(app, "loaded 10 lessons"));
        QVERIFY(
            gui_test::wait_for_line(app, "warning: wordify.json not found, voice will be rough"));
        QVERIFY(!app.picker().data()->wordifier && !app.picker().data()->presets);
        QCOMPARE(items(widget<gui::Choice>(app, "cb_preset")), QStringList({"(no preset)"}));
        QCOMPARE(app.picker().values().preset, std::string("(no preset)"));
        QCOMPARE(preset_values(app), QStringList({"14", "14", "500", "1.5", "2"}));
    }

    void voice_scan_offers_every_model_once_with_unique_labels() {
        Harness h;
        const fs::path voices = h.here() / "appdata" / "voices";
        const fs::path out = h.here() / "output";
        testing_support::write_bytes(voices / "en_US-lessac-high.onnx", "x");
        testing_support::write_bytes(voices / "en_GB-alan-low.ONNX", "x");
        testing_support::write_bytes(voices / "en_GB-alan-low.onnx.json", "x");
        testing_support::write_bytes(h.here() / "en_US-lessac-high.onnx", "x");
        testing_support::write_bytes(out / "en_US-lessac-high.onnx", "x");
        // The stored voice is the second model's path; the scan turns it into its label.
        auto& app = open_on_fixture(
            h, ", \"voice\": \"" + (h.here() / "en_US-lessac-high.onnx").string() + "\"");
        QVERIFY(gui_test::wait_for_line(app, "4 voice model(s)"));
        const QString claire = QString::fromStdString(setup::voice_label("en_US-lessac-high.onnx"));
        const QString alan = QString::fromStdString(setup::voice_label("en_GB-alan-low.ONNX"));
        QCOMPARE(items(widget<gui::Choice>(app, "cb_voice")),
                 QStringList({alan, claire, claire + " ", claire + "  "}));
        QCOMPARE(QString::fromStdString(app.settings().voice_label()), claire + " ");
        QCOMPARE(app.settings().voice_path(), (h.here() / "en_US-lessac-high.onnx").string());

        // The output folder is the program's folder: that model is listed once.
        gui_test::edit_output(app, [&](gui::OutputSettings& o) { o.outdir = h.here().string(); });
        app.settings().scan_voices();
        QCOMPARE(items(widget<gui::Choice>(app, "cb_voice")),
                 QStringList({alan, claire, claire + " "}));
        QCOMPARE(QString::fromStdString(app.settings().voice_label()), claire + " ");
    }

    void a_stale_voice_gives_way_to_the_first_and_no_models_leave_it_empty() {
        Harness h;
        testing_support::write_bytes(h.here() / "appdata" / "voices" / "en_US-lessac-high.onnx",
                                     "x");
        auto& app = open_on_fixture(h, ", \"voice\": \"/nowhere/old.onnx\"");
        QVERIFY(gui_test::wait_for_line(app, "1 voice model(s)"));
        QCOMPARE(app.settings().voice_label(), setup::voice_label("en_US-lessac-high.onnx"));

        fs::remove(h.here() / "appdata" / "voices" / "en_US-lessac-high.onnx");
        app.settings().scan_voices();
        QVERIFY(gui_test::wait_for_line(app, "0 voice model(s)"));
        QVERIFY(items(widget<gui::Choice>(app, "cb_voice")).isEmpty());
        QCOMPARE(app.settings().voice_label(), std::string());
        QCOMPARE(app.settings().voice_path(), std::nullopt);
    }
};

QTEST_MAIN(LessonsTest)
#include "lessons_test.moc"
