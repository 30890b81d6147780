// The window's widgets: names, lists, hover help, the drop-down maker and
// the Browse handlers.
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTreeView>

#include "base/errors.h"
#include "orvy_gui/links.h"
#include "orvy_gui/panels/parts.h"
#include "orvy_gui/widgets/fields.h"
#include "orvy_gui/widgets/help.h"
#include "orvy_gui/widgets/styles.h"
#include "tests/orvy_gui/gui_harness.h"

using gui_test::Harness;
using gui_test::queue_of;
using gui_test::widget;

namespace {

// The widget must exist, since the pointer is followed without a test. That is why the label
// checks further down put `label &&` in front of the call.
bool has_tip(const QWidget* w) {
    return !w->toolTip().isEmpty();
}

QString tip_of(const QWidget* w) {
    return w->toolTip();
}

// The tooltip set_help() gives for `help`.
QString help_tip(gui::Help help) {
    // A scratch widget takes the help and is read back, so a test can compare a real widget's tip
    // with what set_help() writes, without repeating the wording here.
    QWidget w;
    gui::set_help(&w, help);
    return w.toolTip();
}

// Finds the nth button, counted from 0, among those with exactly this text, in the order
// findChildren() lists them. Gives nullptr when there are fewer. The index matters for "Browse":
// in these tests 0 picks wordlists.json, 1 the output folder and 2 the cover art.
QPushButton* button_named(const gui::App& app, const QString& text, int nth = 0) {
    int seen = 0;
    for (auto* b : app.findChildren<QPushButton*>()) {
        // The && keeps `seen` from moving on buttons with another text. For nth = 2 the first
        // match compares 0, the second 1 and the third 2, which is returned.
        if (b->text() == text && seen++ == nth) return b;
    }
    return nullptr;
}

// Stops at the first label whose text matches exactly, whatever its style, and gives nullptr when
// none does. A test that cares about the style has to search for itself, as
// lesson_menus_are_emphasised() does.
QLabel* label_named(const gui::App& app, const QString& text) {
    for (auto* l : app.findChildren<QLabel*>()) {
        if (l->text() == text) return l;
    }
    return nullptr;
}

}  // namespace

// Qt Test runs the private slots one by one as test functions. Each slot builds its own Harness
// and opens its own window, so nothing set in one test reaches the next and their order does not
// matter.
class LayoutTest : public QObject {
    Q_OBJECT
  private slots:
    void widgets_by_name() {
        Harness h;
        auto& app = h.open();
        // Pairs each object name with the pointer the typed lookup gave, so the loop below can
        // look the name up again as a plain QWidget and expect the same object. A renamed widget
        // or one of another class shows up here by name.
        const std::pair<const char*, QWidget*> named[] = {
            {"lbl_app", widget<QLabel>(app, "lbl_app")},
            {"lbl_ver", widget<QLabel>(app, "lbl_ver")},
            {"lbl_steps", widget<QLabel>(app, "lbl_steps")},
            {"right_col", widget<QWidget>(app, "right_col")},
            {"cb_who", widget<gui::Choice>(app, "cb_who")},
            {"cb_cls", widget<gui::Choice>(app, "cb_cls")},
            {"cb_group", widget<gui::Choice>(app, "cb_group")},
            {"cb_lesson", widget<gui::Choice>(app, "cb_lesson")},
            {"cb_preset", widget<gui::Choice>(app, "cb_preset")},
            {"cb_letters", widget<gui::Choice>(app, "cb_letters")},
            {"cb_voice", widget<gui::Choice>(app, "cb_voice")},
            {"cb_art", widget<gui::Choice>(app, "cb_art")},
            {"b_add", widget<QPushButton>(app, "b_add")},
            {"b_render", widget<QPushButton>(app, "b_render")},
            {"b_find", widget<QPushButton>(app, "b_find")},
            {"b_send", widget<QPushButton>(app, "b_send")},
            {"tree", widget<QTreeView>(app, "tree")},
            {"coffee", widget<QLabel>(app, "coffee")},
            {"log", widget<QPlainTextEdit>(app, "log")},
        };
        for (const auto& [name, widget] : named) {
            // The null check has to come first: if both lookups found nothing, the comparison
            // after it would see two null pointers and pass.
            QVERIFY2(widget, name);
            QCOMPARE(app.findChild<QWidget*>(name), widget);
        }
        QCOMPARE(widget<QLabel>(app, "lbl_app")->text(), QString("Ditmark"));
        QCOMPARE(widget<QLabel>(app, "lbl_ver")->text(), QString("v1.00"));
        QCOMPARE(h.window->windowTitle(), QString("Ditmark  v1.00"));
        QVERIFY(gui::look_of(widget<QLabel>(app, "lbl_app")) == gui::Look::title);
        QVERIFY(gui::look_of(widget<QLabel>(app, "lbl_ver")) == gui::Look::version);
        QVERIFY(widget<QLabel>(app, "lbl_steps")
                    ->text()
                    .startsWith("1)  Pick lesson and preset.\n     Mouse over"));
        QCOMPARE(widget<gui::Choice>(app, "cb_letters")->values(),
                 (QStringList{"plain", "spelled", "phonetic"}));
        // No lesson data is loaded in this window, so the first lesson menu has nothing to offer,
        // while the letters and cover art menus already have their entries.
        QVERIFY(widget<gui::Choice>(app, "cb_who")->values().isEmpty());
        QVERIFY(!widget<gui::Choice>(app, "cb_art")->values().isEmpty());
        QVERIFY(widget<gui::Choice>(app, "cb_art")->isEditable());
        QVERIFY(!widget<gui::Choice>(app, "cb_voice")->isEditable());
        QCOMPARE(widget<QPushButton>(app, "b_add")->text(), QString("Add"));
        QCOMPARE(widget<QPushButton>(app, "b_send")->text(), QString("Send to VLC"));
    }

    void values_show_in_the_widgets_and_typing_shows_in_the_values() {
        Harness h;
        auto& app = h.open();
        // Every value a panel gives back is the one it was given.
        gui::LessonSettings lesson = {
            "9", "21",  "17",  "650", "3",
            "4", "0.5", "0.6", "1.2", "96",
            "",  "-19", "-2",  "off", {"6", "2", "10", "7", "350:-10:18", "400-900"}};
        // The text values in `lesson` all differ from one another, so a panel that swapped two
        // fields on the way in or out would fail the comparison.
        app.settings().set_values(lesson);
        QVERIFY(app.settings().values() == lesson);
        const gui::OutputSettings output = {"/music/out", "/art/x.png", "content"};
        app.settings().set_output(output);
        QVERIFY(app.settings().output() == output);
        // The album mode has no text box; it shows as the checked radio button, so the "content"
        // set above must have checked this one.
        QVERIFY(app.findChild<QRadioButton*>("rb_content")->isChecked());
        gui::LessonChoice choice = {"INSTRUCTOR",     "BC2",       "QSO",
                                    "Signal Reports", "QSO Words", "phonetic"};
        app.picker().set_values(choice);
        QVERIFY(app.picker().values() == choice);
        // A change by code is announced, as the preview follows it.
        int changes = 0;
        // Connected only now, after the calls that set whole records, so `changes` counts just the
        // two edits that follow.
        QObject::connect(&app.settings(), &gui::SettingsPanel::changed, [&] { ++changes; });
        // Setting a value shows in its widget, and typing shows in the value.
        gui_test::edit_lesson(app, [&](gui::LessonSettings& s) { s.mins = "9"; });
        QCOMPARE(app.findChild<QLineEdit*>("mins")->text(), QString("9"));
        auto* wpm = app.findChild<QLineEdit*>("wpm");
        // Emptied first, because keyClicks() types into whatever the box holds; the value would
        // otherwise mix the old digits with the new 18.
        wpm->clear();
        QTest::keyClicks(wpm, "18");
        QCOMPARE(app.settings().values().wpm, std::string("18"));
        // One change for the minutes set by code and at least one for the typing. It is a lower
        // bound because clearing the box and each key may announce a change of their own.
        QVERIFY(changes >= 2);
        // A read-only drop-down shows any text that code sets, also one not in its list.
        gui_test::edit_choice(app, [&](gui::LessonChoice& c) { c.letters = "morse-ish"; });
        QCOMPARE(widget<gui::Choice>(app, "cb_letters")->text(), QString("morse-ish"));
        // Replacing the list with one that lacks the shown text must not drop that text: the value
        // stays "morse-ish", not "a".
        widget<gui::Choice>(app, "cb_letters")->setValues({"a", "b"});
        QCOMPARE(app.picker().values().letters, std::string("morse-ish"));
    }

    void queue_list_columns() {
        Harness h;
        auto& app = h.open();
        QTreeView* tree = widget<QTreeView>(app, "tree");
        const QStringList headings = {"Lesson", "Preset", "Letters", "Mins",
                                      "Speed",  "Length", "File",    "State"};
        // Widths in pixels, matched by position with the headings above. A column added to or
        // moved in the list needs the same change in both arrays.
        const int widths[] = {210, 110, 80, 55, 80, 60, 240, 150};
        // Checked before the loop, which runs over the headings only and would not notice an extra
        // column in the model.
        QCOMPARE(tree->model()->columnCount(), int(headings.size()));
        for (int i = 0; i < int(headings.size()); ++i) {
            QCOMPARE(tree->model()->headerData(i, Qt::Horizontal).toString(), headings[i]);
            QCOMPARE(tree->columnWidth(i), widths[i]);
        }
        // Extended selection lets the user mark several rows with Ctrl or Shift.
        QCOMPARE(tree->selectionMode(), QAbstractItemView::ExtendedSelection);
        QVERIFY(!tree->rootIsDecorated());
        QVERIFY(!tree->isHeaderHidden());
    }

    void combo_handler_runs_on_a_user_choice_only() {
        Harness h;
        h.open();
        QWidget host;
        auto* g = new QGridLayout(&host);
        int calls = 0;
        std::string seen;
        // Declared ahead of the combo() call because the handler captures it by reference and
        // reads it when it runs. By then the assignment has been made; a handler run inside
        // combo() itself would find it null.
        gui::Choice* box = nullptr;
        box = gui::combo(g, "Preset", gui::Help::preset, 0, 0, [&] {
            ++calls;
            seen = box->text().toStdString();
        });
        box->setValues({"one", "two", "three"});
        box->setText("two");
        QCOMPARE(calls, 0);
        QCOMPARE(box->text(), QString("two"));
        // The new list still holds "two", so the choice stays there and the handler stays silent.
        // The Down key below then moves from "two" to "three", which is what `seen` must hold.
        box->setValues({"one", "two", "three", "four"});
        QCOMPARE(calls, 0);
        // The user moves to the next item with the keyboard.
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(calls, 1);
        QCOMPARE(seen, std::string("three"));
        // Choosing the shown item again still counts as a choice.
        box->activated(box->currentIndex());
        QCOMPARE(calls, 2);
        // The caption and the drop-down carry the caption's hover help; the
        // plain caption has the plain label style.
        QCOMPARE(tip_of(box), help_tip(gui::Help::preset));
        // combo() puts a nested layout in the grid cell it is given, with the caption as its first
        // item. The cast gives null if that item is not a label, which the next check catches.
        QLabel* caption =
            qobject_cast<QLabel*>(g->itemAtPosition(0, 0)->layout()->itemAt(0)->widget());
        QVERIFY(caption);
        QCOMPARE(caption->text(), QString("Preset"));
        QVERIFY(has_tip(caption));
        QVERIFY(gui::look_of(caption) == gui::Look::plain);
        QVERIFY(gui::look_of(box) == gui::Look::plain);
    }

    void lesson_menus_are_emphasised() {
        Harness h;
        auto& app = h.open();
        for (auto* box :
             {widget<gui::Choice>(app, "cb_who"), widget<gui::Choice>(app, "cb_cls"),
              widget<gui::Choice>(app, "cb_group"), widget<gui::Choice>(app, "cb_lesson"),
              widget<gui::Choice>(app, "cb_preset"), widget<gui::Choice>(app, "cb_letters")}) {
            QVERIFY(gui::look_of(box) == gui::Look::lesson);
            QVERIFY(box->font().bold());
            QVERIFY(has_tip(box));
        }
        for (const char* caption : {"For", "Class", "Content", "Lesson", "Preset", "Letters"}) {
            QLabel* label = nullptr;
            for (auto* l : app.findChildren<QLabel*>()) {
                // Text alone is not enough: a label with the same words but another look is passed
                // over, so the test fails unless an emphasised one exists.
                if (l->text() == caption && gui::look_of(l) == gui::Look::emphasis) label = l;
            }
            QVERIFY2(label, caption);
            QVERIFY(has_tip(label));
        }
    }

    void hover_help_where_it_belongs() {
        Harness h;
        auto& app = h.open();
        for (const char* caption : {"Morse minutes", "wpm", "Farnsworth", "Tone Hz", "Delay before",
                                    "Delay after", "CW gain", "Voice gain", "Voice rate", "kbps",
                                    "Voice", "Output folder", "Cover art", "Group by", "Theme"}) {
            QLabel* label = label_named(app, caption);
            // The null test guards has_tip(), and the caption is the failure message, so a missing
            // label and a missing tip both name the caption at fault.
            QVERIFY2(label && has_tip(label), caption);
        }
        for (const char* entry : {"mins", "wpm", "fwpm", "freq", "delay_before", "delay_after",
                                  "cw_gain", "voice_gain", "voice_rate", "bitrate"}) {
            QVERIFY2(has_tip(app.findChild<QLineEdit*>(entry)), entry);
        }
        for (QWidget* w : std::initializer_list<QWidget*>{
                 widget<QPushButton>(app, "b_add"), widget<QPushButton>(app, "b_render"),
                 widget<QPushButton>(app, "b_find"), widget<QPushButton>(app, "b_send"),
                 widget<QLabel>(app, "lbl_ver"), widget<QLabel>(app, "coffee"),
                 widget<gui::Choice>(app, "cb_voice")}) {
            QVERIFY2(has_tip(w), qPrintable(w->objectName()));
        }
        QVERIFY(has_tip(button_named(app, "Download / update")));
        for (const char* rb : {"rb_class", "rb_content", "rb_drill", "rb_light", "rb_dark"}) {
            QVERIFY2(has_tip(app.findChild<QRadioButton*>(rb)), rb);
        }
        // And none on these.
        for (const char* text : {"Remove", "Clear", "Rescan"}) {
            QVERIFY2(!has_tip(button_named(app, text)), text);
        }
        // Goes through the Browse buttons by index, as they share one text and button_named()
        // would otherwise give the first each time.
        for (int i = 0; i < 3; ++i)
            QVERIFY(!has_tip(button_named(app, "Browse", i)));
        QVERIFY(!has_tip(app.findChild<QLineEdit*>("outdir")));
        QVERIFY(!has_tip(widget<gui::Choice>(app, "cb_art")));
        QVERIFY(!has_tip(app.findChild<QLineEdit*>("wordlists")));
        QVERIFY(!has_tip(label_named(app, "wordlists.json")));
        QVERIFY(!has_tip(app.findChild<QLineEdit*>("vlc_ip")));
        QVERIFY(!has_tip(label_named(app, "VLC IP")));
        QVERIFY(!has_tip(widget<QPlainTextEdit>(app, "log")));
    }

    void qr_block() {
        Harness h;
        auto& app = h.open();
        QVERIFY(!app.phone().qr_missing());
        for (const char* name : {"qr_Apple", "qr_Android"}) {
            auto* picture = app.findChild<QLabel*>(name);
            // A label without a picture returns a null pixmap, so this tells a loaded QR image
            // from an empty label.
            QVERIFY2(picture && !picture->pixmap().isNull(), name);
            QCOMPARE(tip_of(picture), help_tip(gui::Help::qr));
        }
        QVERIFY(label_named(app, "Apple"));
        QVERIFY(label_named(app, "Android"));
        QVERIFY(has_tip(label_named(app, "Install VLC on phone")));
    }

    void coffee_link_opens_the_page() {
        Harness h;
        auto& app = h.open(true);
        QCOMPARE(widget<QLabel>(app, "coffee")->text(),
                 QString("If you like this app, Buy me a coffee"));
        QVERIFY(widget<QLabel>(app, "coffee")->font().underline());
        QCOMPARE(widget<QLabel>(app, "coffee")->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(widget<QLabel>(app, "coffee"), Qt::RightButton);
        // Checked between the two clicks: a right click must open nothing. The comparison after
        // the left click takes the whole list, so it also proves that exactly one page was opened.
        QVERIFY(h.desktop->urls.empty());
        QTest::mouseClick(widget<QLabel>(app, "coffee"), Qt::LeftButton);
        QCOMPARE(h.desktop->urls, std::vector<std::string>{std::string(gui::COFFEE_URL)});
    }

    void browse_artwork_adds_a_new_path_once() {
        Harness h;
        auto& app = h.open();
        const QStringList before = widget<gui::Choice>(app, "cb_art")->values();
        const std::string own = (h.here() / "my cover.png").string();
        // The answers the file dialog gives, one per click in this order: cancelled, the new path,
        // the same path again, then an image that was in the list from the start.
        h.desktop->files = {std::nullopt, own, own, before.first().toStdString()};
        const std::string shown = app.settings().output().artwork;
        button_named(app, "Browse", 2)->click();  // cancelled
        QCOMPARE(app.settings().output().artwork, shown);
        QCOMPARE(widget<gui::Choice>(app, "cb_art")->values(), before);
        button_named(app, "Browse", 2)->click();
        QCOMPARE(app.settings().output().artwork, own);
        QCOMPARE(widget<gui::Choice>(app, "cb_art")->values(),
                 before + QStringList{QString::fromStdString(own)});
        button_named(app, "Browse", 2)->click();  // the same path again
        QCOMPARE(widget<gui::Choice>(app, "cb_art")->values().count(QString::fromStdString(own)),
                 1);
        button_named(app, "Browse", 2)->click();  // one of the supplied images
        QCOMPARE(app.settings().output().artwork, before.first().toStdString());
        // Four clicks grow the list by one entry: the cancelled one, the repeat and the supplied
        // image add nothing.
        QCOMPARE(widget<gui::Choice>(app, "cb_art")->values().size(), before.size() + 1);
        // One title per click, the cancelled one included, so the dialog was opened each time.
        QCOMPARE(h.desktop->file_titles,
                 (std::vector<std::string>{"Cover art", "Cover art", "Cover art", "Cover art"}));
    }

    void browse_outdir_and_wordlists() {
        Harness h;
        auto& app = h.open();
        const std::string outdir = app.settings().output().outdir;
        button_named(app, "Browse", 1)->click();  // cancelled
        QCOMPARE(app.settings().output().outdir, outdir);
        // Queued only after the first click, since with no folder waiting the dialog answers as
        // cancelled.
        h.desktop->folders = {std::string("/music/lessons")};
        button_named(app, "Browse", 1)->click();
        QCOMPARE(app.settings().output().outdir, std::string("/music/lessons"));
        QCOMPARE(h.desktop->folder_titles.back(), std::string("Output folder"));

        h.desktop->files = {std::string("/data/src/wordfilesconfigs/wordlists.json")};
        button_named(app, "Browse", 0)->click();
        // Checks that the chosen path is taken over, not that any lessons were read from it.
        QCOMPARE(app.lesson_data().path(),
                 std::string("/data/src/wordfilesconfigs/wordlists.json"));
        QCOMPARE(h.desktop->file_titles.back(), std::string("Select wordlists.json"));
    }

    void group_by_radio_buttons() {
        Harness h;
        auto& app = h.open(true);
        QTest::mouseClick(app.findChild<QRadioButton*>("rb_class"), Qt::LeftButton);
        QCOMPARE(app.settings().output().album_mode, std::string("class"));
        QVERIFY(!app.findChild<QRadioButton*>("rb_drill")->isChecked());
        // Clicking the chosen button again keeps it chosen.
        QTest::mouseClick(app.findChild<QRadioButton*>("rb_class"), Qt::LeftButton);
        QVERIFY(app.findChild<QRadioButton*>("rb_class")->isChecked());
        // Sets the mode by code, the other way round from the clicks above: the matching button
        // must become checked and the former one unchecked.
        gui_test::edit_output(app, [&](gui::OutputSettings& o) { o.album_mode = "content"; });
        QVERIFY(app.findChild<QRadioButton*>("rb_content")->isChecked());
        QVERIFY(!app.findChild<QRadioButton*>("rb_class")->isChecked());
    }

    void window_size_and_minimum() {
        Harness h;
        h.open(true);
        // Never larger than the screen's free area (the test screen is small),
        // the minimum included; only the layout's own minimum width can still
        // ask for more.
        const QRect area = h.window->screen()->availableGeometry();
        QVERIFY(h.window->height() <= area.height());
        QVERIFY(h.window->y() >= area.top());
        // The layout's own minimum wins over the screen. With a free width of 800 and a layout
        // that needs 900, a window 900 wide still passes.
        QVERIFY(h.window->width() <= std::max(area.width(), h.window->minimumSizeHint().width()));
        // The wanted minimum is 1000 by 700, cut to the free area in each direction by itself. A
        // free area of 1920 by 600 gives 1000 by 600.
        QCOMPARE(h.window->minimumSize(),
                 QSize(std::min(1000, area.width()), std::min(700, area.height())));
    }
};

// Supplies main(), which creates the application object and runs the slots. The .moc include after
// it is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
