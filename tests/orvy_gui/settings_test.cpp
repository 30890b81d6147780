// The settings file: read leniently, written whole with its keys in order,
// and restored into the window's fields.
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "base/files.h"
#include "orvy_gui/jobs/band.h"
#include "orvy_gui/settings/saved_settings.h"
#include "orvy_gui/settings/settings_file.h"
#include "orvy_gui/widgets/fields.h"
#include "orvy_setup/voices.h"
#include "tests/orvy_gui/flows_support.h"
#include "tests/orvy_gui/gui_harness.h"
#include "tests/support/support.h"

using gui_test::Harness;
using gui_test::widget;
namespace fs = std::filesystem;

namespace {

// Gives the keys in the order the object holds them. The tests compare that order as well as the
// names, so they rely on base::Json keeping keys as they were read or added, not sorted.
std::vector<std::string> keys_of(const base::Json& j) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : j.items())
        keys.push_back(k);
    return keys;
}

// The 27 keys a save writes, in the order a fresh file gets them. Keys already in a file keep
// their place, and the rest follow in this order. The last nine are LOUDNESS_KEYS and then
// BAND_KEYS, so a new setting has to be entered in the same place in both lists. The five values a
// preset fills, such as wpm, are absent because they are not stored.
const std::vector<std::string> SAVED_KEYS = {
    "wordlists",  "outdir",   "voice",     "letters",    "mins",     "cw_gain",       "voice_gain",
    "voice_rate", "bitrate",  "artwork",   "album_mode", "vlc_ip",   "theme",         "who",
    "cls",        "group",    "lesson",    "preset",     "loudness", "voice_balance", "keep_alive",
    "snr",        "crackles", "qsb_depth", "qsb_period", "qrm",      "pitch_range"};
// The keys a file written before the loudness settings lacks, at the end.
const std::vector<std::string> LOUDNESS_KEYS = {"loudness", "voice_balance", "keep_alive"};
// The keys of the band conditions, after those.
const std::vector<std::string> BAND_KEYS = {"snr",        "crackles", "qsb_depth",
                                            "qsb_period", "qrm",      "pitch_range"};

// The window's value under a settings file's key, through the one table of
// keys; the five values a preset fills by their own names.
std::string value_of(const gui::App& app, std::string_view key) {
    // One snapshot serves the whole lookup, so the table's readers and the five preset values
    // below see the same state of the window.
    gui::SavedSettings now = app.saved();
    for (const gui::SettingKey& k : gui::SETTING_KEYS)
        if (k.key == key) return k.value(now);
    const gui::LessonSettings& s = now.lesson;
    // SETTING_KEYS has no entry to answer for these, since they are never written to the file.
    // Listing them here lets the tests ask for "wpm" in the same way as for "mins".
    const std::pair<std::string_view, std::string> filled[] = {{"wpm", s.wpm},
                                                               {"fwpm", s.fwpm},
                                                               {"freq", s.freq},
                                                               {"delay_before", s.delay_before},
                                                               {"delay_after", s.delay_after}};
    for (const auto& [name, value] : filled)
        if (name == key) return value;
    // An unknown key ends the run with its name. Returning an empty text instead would let a
    // misspelt key pass wherever the expected value is empty, as it is for "cls" or "preset" in
    // the defaults.
    qFatal("no value %s", std::string(key).c_str());
}

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot it is named after. Tests that need files or a window build their own Harness, so settings
// written by one are not there for the next.
class SettingsTest : public QObject {
    Q_OBJECT
  private slots:
    // A file that cannot be read is kept aside, renamed with the date, byte
    // for byte; a second one the same day does not replace the first.
    void unreadable_files_are_kept_aside_data() {
        QTest::addColumn<QByteArray>("text");
        // Valid JSON, but the outermost value is a list. Settings must be an object, so this is
        // refused as a whole even though the object inside it looks usable. The rows "number" and
        // "string" make the same point with single values.
        QTest::newRow("list") << QByteArray(R"([{"theme": "dark", "mins": "9"}])");
        QTest::newRow("not json") << QByteArray("theme = dark");
        QTest::newRow("cut short") << QByteArray("{\"theme\": \"da");
        QTest::newRow("number") << QByteArray("42");
        QTest::newRow("string") << QByteArray("\"dark\"");
        // A file of no bytes counts as unreadable, unlike a file that does not exist, which the
        // next test expects to pass without a message.
        QTest::newRow("empty") << QByteArray("");
        // The reader takes strict JSON: a comment, or the trailing comma of the next row, spoils
        // the whole file. No value is rescued from it, not even the correct "mins".
        QTest::newRow("comment") << QByteArray("{\"mins\": \"9\" // mine\n}");
        QTest::newRow("trailing comma") << QByteArray(R"({"mins": "9", "outdir": "/x",})");
        // The bytes 0xff and 0xfe cannot occur in UTF-8. The brackets and quotes around them are
        // in order, so the encoding alone is what makes this text unreadable.
        QTest::newRow("bad utf-8") << QByteArray("{\"mins\": \"\xff\xfe\"}");
        // The 300 opening and 300 closing brackets balance, so the syntax is correct and only the
        // depth is unusual. The reader has to return its normal result for it, like for the other
        // rows.
        QTest::newRow("too deep") << QByteArray(300, '[') + QByteArray(300, ']');
    }
    void unreadable_files_are_kept_aside() {
        QFETCH(QByteArray, text);
        Harness h;
        h.write_config(text.toStdString());
        const fs::path aside = h.here() / "orvy_gui.json.broken-2026-12-17";
        // The date is handed in as text, which makes the name of the kept file predictable
        // whatever day the test runs.
        const auto read = gui::read_config(h.config(), "2026-12-17");
        // The result is an empty object and not a null value, so the window can look up and add
        // keys without a special case for a broken file.
        QVERIFY(read.cfg.is_object());
        QVERIFY(read.cfg.empty());
        // The unreadable file has been moved away and its name is free, so saving may go on. The
        // folder in the next test is the opposite case: it stays where it is, and keep_off is set.
        QVERIFY(!read.keep_off);
        // The message has to name both the file that could not be read and the name it now has, as
        // the user needs the second to find the old settings again.
        QVERIFY2(read.problem.find(h.config().string()) != std::string::npos, read.problem.c_str());
        QVERIFY2(read.problem.find("orvy_gui.json.broken-2026-12-17") != std::string::npos,
                 read.problem.c_str());
        QVERIFY(!fs::exists(h.config()));
        QCOMPARE(QByteArray::fromStdString(testing_support::read_bytes(aside)), text);
        // The same unreadable text on the same date. The plain dated name is taken by now, so the
        // second file gets "-2" at the end, and the first must still hold its bytes afterwards.
        h.write_config(text.toStdString());
        QVERIFY(gui::read_config(h.config(), "2026-12-17").problem.find(".broken-2026-12-17-2") !=
                std::string::npos);
        QCOMPARE(QByteArray::fromStdString(testing_support::read_bytes(aside)), text);
        QCOMPARE(QByteArray::fromStdString(
                     testing_support::read_bytes(h.here() / "orvy_gui.json.broken-2026-12-17-2")),
                 text);
    }

    void a_missing_file_reads_as_empty_and_a_folder_is_left_alone() {
        Harness h;
        // No file is the normal state of a first start: empty settings, no message, and nothing to
        // keep off from.
        const auto missing = gui::read_config(h.here() / "nothing.json", "2026-12-17");
        QVERIFY(missing.cfg.empty());
        QVERIFY(missing.problem.empty());
        QVERIFY(!missing.keep_off);
        // A folder under the settings file's own name cannot be read as a file. It is neither
        // renamed nor replaced; keep_off and a message report it instead.
        const fs::path folder = h.here() / "orvy_gui.json";
        fs::create_directory(folder);
        const auto read = gui::read_config(folder, "2026-12-17");
        QVERIFY(read.cfg.empty());
        QVERIFY(read.keep_off);
        QVERIFY(!read.problem.empty());
        QVERIFY(fs::is_directory(folder));
    }

    void written_whole_in_order_with_escapes() {
        Harness h;
        // "zeta" stands before "alpha" on purpose: a map sorted by name would turn them round, and
        // the text compared below would differ.
        base::Json cfg = base::Json::parse(R"({"zeta": 1, "alpha": {"x": [true, null]}})");
        // A key added after parsing goes to the end. Its value brings both kinds of escaping:
        // backslashes, which are doubled, and two characters outside ASCII.
        cfg["outdir"] = "C:\\Users\\Åsa\\Morse ☺";
        QVERIFY(gui::save_config(h.config(), cfg));
        QCOMPARE(QString::fromStdString(h.read_config()),
                 QString("{\n  \"zeta\": 1,\n  \"alpha\": {\n    \"x\": [\n      true,\n"
                         "      null\n    ]\n  },\n  \"outdir\": \"C:\\\\Users\\\\\\u00c5sa\\\\"
                         "Morse \\u263a\"\n}\n"));
        // Reading the text back must give an equal value, which shows that the escapes lose
        // nothing.
        QVERIFY(base::read_json(h.config()) == cfg);
    }

    void failed_write_keeps_the_old_file() {
        Harness h;
        const fs::path folder = h.here() / "sub";
        fs::create_directory(folder);
        // A folder standing where the file should go cannot be replaced.
        QVERIFY(!gui::save_config(folder, base::Json{{"a", "b"}}));
        QVERIFY(fs::is_directory(folder));
        // A missing folder is made (the user's configuration folder), unless it cannot be.
        QVERIFY(gui::save_config(h.here() / "missing" / "orvy_gui.json", base::Json::object()));
        // A plain file standing where a parent folder is needed. No folder can be made below it,
        // so the save has to return false instead of creating the path.
        std::ofstream(h.here() / "file") << "x";
        QVERIFY(
            !gui::save_config(h.here() / "file" / "sub" / "orvy_gui.json", base::Json::object()));
        // Nothing half-written is left beside the target.
        for (const auto& entry : fs::directory_iterator(h.here())) {
            // The iterator lists here() itself and does not go down into its folders. That is the
            // place beside "sub", the target that could not be replaced.
            QVERIFY2(entry.path().filename().string().find(".tmp") == std::string::npos,
                     entry.path().string().c_str());
        }
    }

    void config_text_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << R"({"k": "abc"})"
                              << "abc";
        // An empty text is still a text and is handed on as one. Treating it as unset is left to
        // the window, as stored_empty_values_keep_the_defaults shows.
        QTest::newRow("empty text") << R"({"k": ""})"
                                    << "";
        QTest::newRow("integer") << R"({"k": 5})"
                                 << "5";
        // The number comes back in its short form, "0.35", without the extra digits its binary
        // value could bring.
        QTest::newRow("decimal") << R"({"k": 0.35})"
                                 << "0.35";
        QTest::newRow("null") << R"({"k": null})"
                              << "<none>";
        QTest::newRow("list") << R"({"k": [1]})"
                              << "<none>";
        // The key asked for is "k" in every row, so an object that holds only "j" gives nothing.
        QTest::newRow("missing") << R"({"j": "x"})"
                                 << "<none>";
    }
    void config_text() {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        const auto got = gui::config_text(base::Json::parse(json.toStdString()), "k");
        QCOMPARE(got ? QString::fromStdString(*got) : QString("<none>"), expected);
    }

    // ---- The window and its settings file

    void defaults_without_a_settings_file() {
        Harness h;
        auto& app = h.open();
        // The artwork is not in this list because its path depends on where the program stands;
        // its ending is checked further down. An empty value here means that nothing is chosen.
        const std::pair<const char*, std::string> expected[] = {
            {"wordlists", ""},
            {"who", "STUDENT"},
            {"cls", ""},
            {"group", ""},
            {"lesson", ""},
            {"preset", ""},
            {"letters", "spelled"},
            {"voice", ""},
            {"mins", "5"},
            {"wpm", "14"},
            {"fwpm", "14"},
            {"freq", "500"},
            {"delay_before", "1.5"},
            {"delay_after", "2"},
            {"cw_gain", "1.0"},
            {"voice_gain", "0.35"},
            {"voice_rate", "1.0"},
            {"bitrate", "64"},
            {"loudness", "-16"},
            {"voice_balance", "0"},
            {"keep_alive", "-60"},
            {"outdir", (h.here() / "output").string()},
            {"album_mode", "drill"},
            {"theme", "light"},
            {"vlc_ip", ""},
        };
        for (const auto& [name, value] : expected) {
            QVERIFY2(value_of(app, name) == value, name);
        }
        // The radio buttons are widgets of their own, so a right value in the snapshot does not
        // prove that the right button is shown as pressed. Both buttons of each pair are checked
        // for that reason.
        QVERIFY(app.findChild<QRadioButton*>("rb_drill")->isChecked());
        QVERIFY(!app.findChild<QRadioButton*>("rb_class")->isChecked());
        QVERIFY(app.findChild<QRadioButton*>("rb_light")->isChecked());
        QVERIFY(!app.findChild<QRadioButton*>("rb_dark")->isChecked());
        // The dark cover image comes with the program and is the default.
        QVERIFY(app.settings().output().artwork.ends_with("TORVEK-WEXLOR-dark.jpg"));
        QCOMPARE(app.theme(), std::string("light"));
        // Opening the window shows the defaults but does not enter them into the settings map.
        // Only a save or a switch of the theme, tested below, puts keys there.
        QVERIFY(app.context().cfg.empty());
    }

    void stored_values_are_restored() {
        Harness h;
        // The model file has to exist: voice_path() gives nothing for a path with no file behind
        // it, as the "missing path" row of voice_path_data shows.
        const fs::path model = h.here() / "voice.onnx";
        std::ofstream(model) << "model";
        base::Json stored = {
            {"wordlists", "/somewhere/wordlists.json"},
            {"outdir", "/tmp/lessons out"},
            {"voice", model.string()},
            {"letters", "phonetic"},
            {"mins", "12"},
            {"cw_gain", "0.8"},
            {"voice_gain", "0.5"},
            {"voice_rate", "0.9"},
            {"bitrate", "96"},
            {"artwork", "/art/cover.png"},
            {"album_mode", "content"},
            {"vlc_ip", "203.0.113.44"},
            {"theme", "dark"},
            {"loudness", "off"},
            {"voice_balance", "-3"},
            {"keep_alive", "-70"},
        };
        h.write_config(stored.dump());
        auto& app = h.open();
        // All the stored keys except "wordlists", which the window does not put into its field at
        // this point.
        for (const char* key : {"outdir", "voice", "letters", "mins", "cw_gain", "voice_gain",
                                "voice_rate", "bitrate", "artwork", "album_mode", "vlc_ip", "theme",
                                "loudness", "voice_balance", "keep_alive"}) {
            QVERIFY2(value_of(app, key) == stored[key].get<std::string>(), key);
        }
        // The stored path is used by the start-up flow, not put into the field here.
        QCOMPARE(app.lesson_data().path(), std::string());
        QVERIFY(app.findChild<QRadioButton*>("rb_content")->isChecked());
        QVERIFY(app.findChild<QRadioButton*>("rb_dark")->isChecked());
        QCOMPARE(app.theme(), std::string("dark"));
        // A restored model path counts as the chosen voice before the first scan.
        QCOMPARE(app.settings().voice_path(), std::optional<std::string>(model.string()));
        // Loudness off: the gains show, Voice balance waits out of sight.
        QVERIFY(app.findChild<QLineEdit*>("voice_gain")->isVisibleTo(&app));
        // The hidden field still holds the stored "-3": the loop above has read it, and the save
        // below must write it back. Hiding a field must not clear its value.
        QVERIFY(!app.findChild<QLineEdit*>("voice_balance")->isVisibleTo(&app));
        // And they go back as they came.
        app.save_settings();
        const auto saved = base::Json::parse(h.read_config());
        for (const std::string& key : LOUDNESS_KEYS)
            QVERIFY2(saved[key] == stored[key], key.c_str());
    }

    void stored_empty_values_keep_the_defaults() {
        Harness h;
        // Four empty texts and one number. The empty texts count as not set, so each gives way to
        // its default, while the 0 is a value like any other and stays.
        h.write_config(R"({"mins": "", "letters": "", "outdir": "", "artwork": "", "bitrate": 0})");
        auto& app = h.open();
        QCOMPARE(app.settings().values().mins, std::string("5"));
        QCOMPARE(app.picker().values().letters, std::string("spelled"));
        QCOMPARE(app.settings().output().outdir, (h.here() / "output").string());
        QVERIFY(app.settings().output().artwork.ends_with("TORVEK-WEXLOR-dark.jpg"));
        // A number is taken as its text.
        QCOMPARE(app.settings().values().bitrate, std::string("0"));
    }

    void unknown_keys_survive_a_save_in_their_order() {
        Harness h;
        h.write_config(R"({"zz_later": {"nested": [1, 2]}, "mins": "7", "aa_note": "kept"})");
        auto& app = h.open();
        // Two edits side by side: wpm has no key in the file and must not appear there, while
        // cw_gain has one and must show its new value.
        gui_test::edit_lesson(app, [&](gui::LessonSettings& s) { s.wpm = "20"; });  // not stored
        gui_test::edit_lesson(app, [&](gui::LessonSettings& s) { s.cw_gain = "0.7"; });
        app.save_settings();
        const auto saved = base::Json::parse(h.read_config());
        // The three keys of the file come first, in their old places, and then the saved keys that
        // were not there. "mins" is skipped in the loop since it already stands second, which
        // makes 3 + 26 = 29 keys.
        std::vector<std::string> expected = {"zz_later", "mins", "aa_note"};
        for (const auto& k : SAVED_KEYS) {
            if (k != "mins") expected.push_back(k);
        }
        QCOMPARE(keys_of(saved), expected);
        QVERIFY(saved["zz_later"] == base::Json::parse(R"({"nested": [1, 2]})"));
        QVERIFY(saved["aa_note"] == base::Json("kept"));
        QVERIFY(saved["mins"] == base::Json("7"));
        QVERIFY(saved["cw_gain"] == base::Json("0.7"));
        QVERIFY(!saved.contains("wpm"));
        // The window writes its own values as texts, numbers included. Only the unknown key may
        // hold another type, because it is passed through as it was read.
        for (const auto& [k, v] : saved.items()) {
            if (k != "zz_later") QVERIFY2(v.is_string(), k.c_str());
        }
    }

    // The window with a file it cannot read: defaults, the file kept aside,
    // said once in the log and once in a message box; saving then writes a
    // new file and leaves the kept one as it was.
    void a_broken_file_is_kept_and_told_once() {
        Harness h;
        // The comma before the closing brace makes the whole text unreadable. The three values
        // before it look usable, and the checks below show that none of them is taken.
        const std::string text = R"({"theme": "dark", "mins": "9", "outdir": "/mine",})";
        h.write_config(text);
        auto& app = h.open();
        QCOMPARE(app.settings().theme(), std::string("light"));
        QCOMPARE(app.settings().values().mins, std::string("5"));
        QCOMPARE(app.settings().output().album_mode, std::string("drill"));
        // The window dates the kept file itself, so the expected name is built from today_text()
        // and not from a fixed date as in the tests of read_config.
        const fs::path aside = h.here() / ("orvy_gui.json.broken-" + gui::today_text());
        QCOMPARE(testing_support::read_bytes(aside), text);
        // The box need not be there when open() returns. QTRY_COMPARE runs the event loop until
        // the count is right or its time is up.
        QTRY_COMPARE(h.desktop->errors.size(), size_t(1));
        QVERIFY(h.desktop->errors[0].find(base::display(aside.filename())) != std::string::npos);
        // The same words in the log, once (the desktop keeps "{title}: {text}").
        const QString box = QString::fromStdString(h.desktop->errors[0]);
        QVERIFY(box.startsWith("Settings: "));
        // "Settings: " is ten characters long, so the rest is the bare message, which must stand
        // in the log word for word.
        const QString told = box.mid(10);
        QVERIFY(gui_test::wait_for_line(app, told, 2000));
        QCOMPARE(gui_test::count_lines(app, told), 1);
        // Saved twice, once directly and once by closing. The new file has the plain key order
        // because nothing was taken over from the broken one, and neither save may touch the kept
        // file or bring up a second box.
        app.save_settings();
        h.window->close();
        QCOMPARE(keys_of(base::Json::parse(h.read_config())), SAVED_KEYS);
        QCOMPARE(testing_support::read_bytes(aside), text);
        QCOMPARE(h.desktop->errors.size(), size_t(1));
    }

    // A value of the wrong type falls back alone: the others are used, the
    // file stays, and the log names the key.
    void a_wrong_typed_value_falls_back_alone() {
        Harness h;
        // One value of each kind: a list and an object, which fall back to the defaults; a text,
        // which is used; and a number, which is taken as the text "5". Only the first two get a
        // line in the log.
        h.write_config(R"({"mins": [9], "outdir": "/mine", "theme": {"x": 1}, "vlc_ip": 5})");
        auto& app = h.open();
        QCOMPARE(app.settings().values().mins, std::string("5"));
        QCOMPARE(app.settings().output().outdir, std::string("/mine"));
        QCOMPARE(app.settings().theme(), std::string("light"));
        QCOMPARE(app.phone().address(), std::string("5"));
        QCOMPARE(gui_test::count_lines(
                     app, "settings: 'mins' holds a list, not a text; the default is used"),
                 1);
        QCOMPARE(gui_test::count_lines(
                     app, "settings: 'theme' holds an object, not a text; the default is used"),
                 1);
        // Gives the event loop time to show a message box, as one would come only after open().
        // Without the wait the list of errors could be empty merely because it was read too early.
        QTest::qWait(50);
        QVERIFY(h.desktop->errors.empty());
        QVERIFY(fs::exists(h.config()));
    }

    // A settings file as this window wrote it before the loudness settings
    // loads whole, with their defaults, and saving it again changes not a
    // byte of it: their keys come after it.
    void a_file_written_before_loads_unchanged() {
        Harness h;
        const fs::path model = h.here() / "en_US-amy-high.onnx";
        std::ofstream(model) << "model";
        // The keys stand in the order of the first 18 entries of SAVED_KEYS. The final check adds
        // the three loudness keys and the six band keys to them, which gives the full 27.
        const base::Json before = {
            {"wordlists", gui_test::fixture_wordlists().generic_string()},
            {"outdir", (h.here() / "lessons").string()},
            {"voice", model.string()},
            {"letters", "phonetic"},
            {"mins", "7"},
            {"cw_gain", "0.8"},
            {"voice_gain", "0.5"},
            {"voice_rate", "0.9"},
            {"bitrate", "96"},
            {"artwork", "/art/cover.png"},
            {"album_mode", "content"},
            {"vlc_ip", "203.0.113.44"},
            {"theme", "dark"},
            {"who", "STUDENT"},
            {"cls", "BC2"},
            {"group", "QSO"},
            {"lesson", "Signal Reports"},
            {"preset", "QSO Words"},
        };
        // Written in the form save_config uses: indented by two, characters outside ASCII escaped,
        // a newline at the end. Any other layout would make the byte comparison below fail though
        // no value had changed.
        const std::string text = before.dump(2, ' ', true) + "\n";
        h.write_config(text);
        auto& app = h.open();
        // Class, group, lesson and preset can be compared only once the lesson data is in, so the
        // test waits for the log line before it reads them.
        QVERIFY(gui_test::wait_for_line(app, "loaded 10 lessons"));
        for (const auto& [key, value] : before.items())
            QVERIFY2(value_of(app, key) == value.get<std::string>(), key.c_str());
        const gui::LessonSettings now = app.settings().values();
        QCOMPARE(now.loudness, std::string("-16"));
        QCOMPARE(now.voice_balance, std::string("0"));
        QCOMPARE(now.keep_alive, std::string("-60"));
        // A file from before the band conditions makes clean lessons.
        QCOMPARE(widget<gui::Choice>(app, "cb_band")->text(), QString("Clean"));
        QVERIFY(gui::checked_band(now.band).clean());
        app.save_settings();
        const std::string after = h.read_config();
        // The old text up to its closing brace, then the new keys.
        const std::string kept = text.substr(0, text.rfind("\n}"));
        // The kept part ends after the value of "preset". In the new file a comma follows there
        // instead of the line break and brace, so the comparison has to stop just before that
        // point.
        QCOMPARE(after.substr(0, kept.size()), kept);
        std::vector<std::string> keys = keys_of(before);
        keys.insert(keys.end(), LOUDNESS_KEYS.begin(), LOUDNESS_KEYS.end());
        keys.insert(keys.end(), BAND_KEYS.begin(), BAND_KEYS.end());
        QCOMPARE(keys_of(base::Json::parse(after)), keys);
    }

    // A settings file as this version writes it, every key in its place and
    // a name escaped, loads into the window as it stands and is written back
    // byte for byte.
    void a_file_written_now_loads_unchanged() {
        Harness h;
        const fs::path model = h.here() / "en_US-amy-high.onnx";
        std::ofstream(model) << "model";
        std::string text = R"({
  "wordlists": "@WORDLISTS@",
  "outdir": "@HERE@/Lektionen \u00fcben",
  "voice": "@MODEL@",
  "letters": "phonetic",
  "mins": "7",
  "cw_gain": "0.8",
  "voice_gain": "0.5",
  "voice_rate": "0.9",
  "bitrate": "96",
  "artwork": "/art/cover.png",
  "album_mode": "content",
  "vlc_ip": "203.0.113.44",
  "theme": "dark",
  "who": "STUDENT",
  "cls": "BC2",
  "group": "QSO",
  "lesson": "Signal Reports",
  "preset": "QSO Words",
  "loudness": "-19",
  "voice_balance": "-3",
  "keep_alive": "off",
  "snr": "10",
  "crackles": "1",
  "qsb_depth": "6",
  "qsb_period": "8",
  "qrm": "350:-10:18",
  "pitch_range": "400-900"
}
)";
        // The paths differ from run to run, so marks in the text are replaced by them.
        // generic_string() gives forward slashes, which need no escaping in JSON; a backslash
        // would have to be doubled.
        const std::pair<std::string, std::string> places[] = {
            {"@WORDLISTS@", gui_test::fixture_wordlists().generic_string()},
            {"@HERE@", h.here().generic_string()},
            {"@MODEL@", model.generic_string()}};
        // Replaces one occurrence of each mark. A mark that is not in the text would make
        // replace() throw, so this table and the text above must be changed together.
        for (const auto& [mark, path] : places)
            text.replace(text.find(mark), mark.size(), path);
        h.write_config(text);
        auto& app = h.open();
        QVERIFY(gui_test::wait_for_line(app, "loaded 10 lessons"));
        const base::Json file = base::Json::parse(text);
        // Holds the text above to SAVED_KEYS: when a key is added to the list, this fails at once
        // and points at the text, before the less obvious comparison of bytes at the end.
        QCOMPARE(keys_of(file), SAVED_KEYS);
        for (const auto& [key, value] : file.items())
            QVERIFY2(value_of(app, key) == value.get<std::string>(), key.c_str());
        QCOMPARE(app.settings().output().outdir, (h.here() / "Lektionen \u00fcben").string());
        QVERIFY(app.findChild<QRadioButton*>("rb_content")->isChecked());
        // Fair's noise, fading and station; the pitch range is the user's own.
        QCOMPARE(widget<gui::Choice>(app, "cb_band")->text(), QString("Fair"));
        // With loudness at "-19", and not "off", the balance field is on show: the other half of
        // the case in stored_values_are_restored.
        QVERIFY(app.findChild<QLineEdit*>("voice_balance")->isVisibleTo(&app));
        app.save_settings();
        QCOMPARE(h.read_config(), text);
    }

    void theme_enters_the_map_when_switched() {
        Harness h;
        auto& app = h.open(true);
        QTest::mouseClick(app.findChild<QRadioButton*>("rb_dark"), Qt::LeftButton);
        // The switch enters the theme into the map at once, before any save, and enters nothing
        // else with it.
        QCOMPARE(keys_of(app.context().cfg), std::vector<std::string>{"theme"});
        app.save_settings();
        // The theme was in the map first, so it is written first, and the other keys follow in
        // their usual order.
        std::vector<std::string> expected = {"theme"};
        for (const auto& k : SAVED_KEYS) {
            if (k != "theme") expected.push_back(k);
        }
        QCOMPARE(keys_of(base::Json::parse(h.read_config())), expected);
    }

    void voice_path_data() {
        // The rows are made before there is a Harness, so they use "@here" for its folder and
        // "@amy" for the label of the voice put there. voice_path() fills in both.
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "<none>";
        QTest::newRow("scanned label") << "@amy"
                                       << "@here/appdata/voices/en_US-amy-high.onnx";
        QTest::newRow("existing path") << "@here/model.onnx"
                                       << "@here/model.onnx";
        QTest::newRow("unknown") << "nobody"
                                 << "<none>";
        QTest::newRow("missing path") << "@here/gone.onnx"
                                      << "<none>";
    }
    void voice_path() {
        QFETCH(QString, label);
        QFETCH(QString, expected);
        Harness h;
        // This model stands outside the voices folder and is named by its path, while the one
        // below is found by the scan and named by its label.
        std::ofstream(h.here() / "model.onnx") << "x";
        fs::create_directories(h.here() / "appdata" / "voices");
        std::ofstream(h.here() / "appdata" / "voices" / "en_US-amy-high.onnx") << "x";
        auto& app = h.open();
        app.settings().scan_voices();
        const QString here = QString::fromStdString(h.here().string());
        const QString amy = QString::fromStdString(setup::voice_label("en_US-amy-high.onnx"));
        gui_test::edit_lesson(app, [&](gui::LessonSettings& s) {
            // replace() changes the fetched label in place and hands it on, so both marks are
            // filled before the text goes into the voice setting.
            s.voice = label.replace("@here", here).replace("@amy", amy).toStdString();
        });
        const auto got = app.settings().voice_path();
        QCOMPARE(got ? QString::fromStdString(*got) : QString("<none>"),
                 expected.replace("@here", here));
    }

    // Where the settings file is read and written, from what is on disk and
    // whether the program's folder can be written.
    void places_data() {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("user");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("write");
        // The user's file exists here as well, but the one beside the program wins as long as it
        // can be written.
        QTest::newRow("beside, writable") << true << true << true << "beside"
                                          << "beside";
        // The one row where the two places differ: the settings are read beside the program and
        // the first save takes them to the user's folder. From then on the next row applies, and
        // the user's file is read too.
        QTest::newRow("beside, read-only, first save") << true << false << false << "beside"
                                                       << "user";
        QTest::newRow("beside, read-only, saved before") << true << true << false << "user"
                                                         << "user";
        QTest::newRow("only the user's") << false << true << true << "user"
                                         << "user";
        // A writable program folder is not enough: the place beside the program is used only when
        // a settings file already stands there.
        QTest::newRow("none yet") << false << false << true << "user"
                                  << "user";
    }
    void places() {
        QFETCH(bool, beside);
        QFETCH(bool, user);
        QFETCH(bool, writable);
        QFETCH(QString, read);
        QFETCH(QString, write);
        Harness h;
        if (beside) h.write_config("{}");
        if (user) {
            fs::create_directories(h.user_config().parent_path());
            std::ofstream(h.user_config()) << "{}";
        }
        const auto places = gui::config_places(h.config(), h.user_config(), writable);
        // Turns a path into the word used in the table. A path that is neither of the two becomes
        // "?" and fails the comparison, instead of passing for one of them.
        const auto name = [&](const fs::path& p) {
            return p == h.config() ? QString("beside") : p == h.user_config() ? "user" : "?";
        };
        QCOMPARE(name(places.read), read);
        QCOMPARE(name(places.write), write);
    }

    void the_users_folder_follows_xdg_then_home() {
        Harness h;
        QCOMPARE(gui::user_config_path(), h.user_config());
        // Without the variable the path falls back to .config below the home folder, which the
        // Harness keeps inside its own folder.
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(gui::user_config_path(),
                 h.here() / "home" / ".config" / "ditmark" / "orvy_gui.json");
    }

    // Installed where the user cannot write, the settings go to the user's
    // folder and are read from there the next time.
    void a_read_only_program_folder_saves_to_the_users_folder() {
        Harness h;
        h.write_config(R"({"mins": "7"})");
        // Replaced before open(), so that the window finds the program's folder closed to writing
        // from the start. The file beside it can still be read, which is where the "7" comes from.
        h.phone.can_write = [](const fs::path&) { return false; };
        auto& app = h.open();
        QCOMPARE(app.settings().values().mins, std::string("7"));
        gui_test::edit_lesson(app, [&](gui::LessonSettings& s) { s.mins = "9"; });
        h.window->close();
        QCOMPARE(h.saved(), h.user_config());
        QVERIFY(base::Json::parse(h.read_config())["mins"] == base::Json("9"));
        // The old file keeps its "7" while the user's file has "9". There are now two files with
        // different values, and the window opened next has to choose the right one.
        QVERIFY(base::read_json(h.config())["mins"] == base::Json("7"));
        // The first window is destroyed before another is opened on the same files, so the "9" can
        // come only from disk.
        h.window.reset();
        QCOMPARE(h.open().settings().values().mins, std::string("9"));
    }

    void a_writable_program_folder_keeps_its_file() {
        Harness h;
        h.write_config(R"({"mins": "7"})");
        auto& app = h.open();
        gui_test::edit_lesson(app, [&](gui::LessonSettings& s) { s.mins = "9"; });
        app.save_settings();
        QCOMPARE(h.saved(), h.config());
        QVERIFY(base::read_json(h.config())["mins"] == base::Json("9"));
        QVERIFY(!fs::exists(h.user_config()));
    }

    void the_last_lesson_preset_and_letters_come_back() {
        Harness h;
        h.write_config("{\"wordlists\": \"" + gui_test::fixture_wordlists().generic_string() +
                       "\"}");
        auto& app = h.open();
        QVERIFY(gui_test::wait_for_line(app, "loaded 10 lessons"));
        // The group is not picked here, yet it is expected back as "QSO" below: the window settles
        // it from the other choices and saves it with them.
        gui_test::pick(widget<gui::Choice>(app, "cb_cls"), "BC2");
        gui_test::pick(widget<gui::Choice>(app, "cb_lesson"), "Signal Reports");
        gui_test::pick(widget<gui::Choice>(app, "cb_preset"), "QSO Words");
        gui_test::pick(widget<gui::Choice>(app, "cb_letters"), "phonetic");
        h.window->close();
        h.window.reset();
        auto& again = h.open();
        QVERIFY(gui_test::wait_for_line(again, "loaded 10 lessons"));
        for (const auto& [field, value] : {std::pair{"who", "STUDENT"},
                                           {"cls", "BC2"},
                                           {"group", "QSO"},
                                           {"lesson", "Signal Reports"},
                                           {"preset", "QSO Words"},
                                           {"letters", "phonetic"}})
            QCOMPARE(value_of(again, field), std::string(value));
        // The preset filled its values: QSO Words is 20/12.
        QCOMPARE(again.settings().values().wpm, std::string("20"));
        // Neither speed is in the file, so 20 and 12 show that the restored preset was applied
        // again, not merely displayed by name.
        QCOMPARE(again.settings().values().fwpm, std::string("12"));
    }

    void closing_the_window_saves() {
        Harness h;
        auto& app = h.open(true);
        app.phone().set_address("203.0.113.7");
        // No save_settings() call comes before this; closing alone has to write the new address.
        h.window->close();
        const auto saved = base::Json::parse(h.read_config());
        QVERIFY(saved["vlc_ip"] == base::Json("203.0.113.7"));
        QCOMPARE(keys_of(saved), SAVED_KEYS);
    }
};

// Supplies main() with a Qt application. The .moc include after it is needed because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
