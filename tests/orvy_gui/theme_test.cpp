// The two palettes: switching recolours the window at once, and a palette
// name that is not known shows the light colours and is kept.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "orvy_gui/widgets/styles.h"
#include "tests/orvy_gui/gui_harness.h"

using gui_test::Harness;
using gui_test::queue_of;
using gui_test::widget;

namespace {

// The colour of the log pane's background and of its text, from what it shows.
QString background_of(QWidget* w) {
    // The widget is painted into an image, so the answer is the colour really drawn, style sheet
    // included, whatever the widget's palette says.
    const QImage shot = w->grab().toImage();
    // The sample lies six pixels in from the bottom right corner, clear of a thin border and of
    // text that starts at the top left: a 200 by 100 image is read at (194, 94). name() gives
    // "#rrggbb" in lower case, and the tests compare that text with the palette's.
    return shot.pixelColor(shot.width() - 6, shot.height() - 6).name();
}

QString text_colour_of(const QPlainTextEdit* log) {
    // The palette role is read here, not a pixel, because smoothed glyph edges blend text and
    // background and no fixed point is sure to hit a letter.
    return log->palette().color(QPalette::Text).name();
}

}  // namespace

class ThemeTest : public QObject {
    Q_OBJECT
  private slots:
    // Any name but "dark" is the light palette; the two differ in every
    // colour the window shows, so that a switch is seen everywhere.
    void an_unknown_name_is_the_light_palette() {
        // Addresses are compared, so both names must lead to one and the same palette object; an
        // equal copy would fail.
        QCOMPARE(&gui::palette("sepia"), &gui::palette("light"));
        QCOMPARE(&gui::palette(""), &gui::palette("light"));
        const gui::Palette& light = gui::palette("light");
        const gui::Palette& dark = gui::palette("dark");
        // The first pair fixes the element type and the braced lists after it convert to that. On
        // a failure the message is the light colour, which is then also the dark one.
        for (const auto& [a, b] : {std::pair{light.bg, dark.bg},
                                   {light.text, dark.text},
                                   {light.accent, dark.accent},
                                   {light.field, dark.field},
                                   {light.log_bg, dark.log_bg},
                                   {light.log_fg, dark.log_fg},
                                   {light.go, dark.go}})
            QVERIFY2(QString(a) != QString(b), a);
    }

    void switching_recolours_the_window_at_once() {
        Harness h;
        auto& app = h.open(true);
        const gui::Palette& light = gui::palette("light");
        const gui::Palette& dark = gui::palette("dark");
        auto* log = widget<QPlainTextEdit>(app, "log");
        auto* coffee = widget<QLabel>(app, "coffee");
        app.say("some text in the log");
        QTRY_VERIFY(!log->toPlainText().isEmpty());
        QCOMPARE(background_of(log->viewport()), QString(light.log_bg));
        QCOMPARE(text_colour_of(log), QString(light.log_fg));

        QTest::mouseClick(app.findChild<QRadioButton*>("rb_dark"), Qt::LeftButton);
        // No event loop turn in between: the change is immediate.
        QCOMPARE(background_of(log->viewport()), QString(dark.log_bg));
        QCOMPARE(text_colour_of(log), QString(dark.log_fg));
        // The chosen name has to agree in three places: the window, its settings and the
        // configuration.
        QCOMPARE(app.theme(), std::string("dark"));
        QCOMPARE(app.settings().theme(), std::string("dark"));
        QVERIFY(app.context().cfg["theme"] == base::Json("dark"));
        QCOMPARE(background_of(app.context().root), QString(dark.bg));
        QCOMPARE(coffee->palette().color(QPalette::WindowText).name(), QString(dark.accent));

        QTest::mouseClick(app.findChild<QRadioButton*>("rb_light"), Qt::LeftButton);
        QCOMPARE(background_of(log->viewport()), QString(light.log_bg));
        QCOMPARE(coffee->palette().color(QPalette::WindowText).name(), QString(light.accent));
    }

    void unknown_palette_shows_light_and_is_kept() {
        Harness h;
        h.write_config(R"({"theme": "sepia"})");
        auto& app = h.open(true);
        // The stored name survives although palette() answers it with the light colours, so name
        // and colours are checked apart.
        QCOMPARE(app.theme(), std::string("sepia"));
        QCOMPARE(background_of(widget<QPlainTextEdit>(app, "log")->viewport()),
                 QString(gui::palette("light").log_bg));
        QCOMPARE(background_of(app.context().root), QString(gui::palette("light").bg));
        // Light is shown but was not chosen, so neither button may be checked.
        QVERIFY(!app.findChild<QRadioButton*>("rb_light")->isChecked());
        QVERIFY(!app.findChild<QRadioButton*>("rb_dark")->isChecked());
        app.save_settings();
        // The file is read back after saving: a fallback that overwrote the name would leave
        // "light" here.
        QVERIFY(base::Json::parse(h.read_config())["theme"] == base::Json("sepia"));

        QTest::mouseClick(app.findChild<QRadioButton*>("rb_dark"), Qt::LeftButton);
        QVERIFY(app.findChild<QRadioButton*>("rb_dark")->isChecked());
        QCOMPARE(background_of(widget<QPlainTextEdit>(app, "log")->viewport()),
                 QString(gui::palette("dark").log_bg));
    }

    void stored_dark_palette_applies_at_start() {
        Harness h;
        h.write_config(R"({"theme": "dark"})");
        auto& app = h.open(true);
        // No click comes first, so the colours can only stem from the configuration written before
        // the window opened.
        QCOMPARE(background_of(widget<QPlainTextEdit>(app, "log")->viewport()),
                 QString(gui::palette("dark").log_bg));
        QCOMPARE(background_of(app.context().root), QString(gui::palette("dark").bg));
    }

    // The action buttons wait in their plain look until one is the next
    // step, which shows in the palette's go colour.
    void the_next_step_shows_in_the_go_colour() {
        Harness h;
        auto& app = h.open(true);
        QVERIFY(gui::look_of(widget<QPushButton>(app, "b_add")) == gui::Look::step);
        QVERIFY(gui::look_of(widget<QPushButton>(app, "b_render")) == gui::Look::step);
        QVERIFY(gui::look_of(widget<QPushButton>(app, "b_find")) == gui::Look::step);
        QVERIFY(gui::look_of(widget<QPushButton>(app, "b_send")) == gui::Look::send);
        // A highlighted button takes the palette's go colour.
        gui::set_look(widget<QPushButton>(app, "b_add"), gui::Look::next);
        // Four pixels from the left edge at half height lies left of the centred caption, so the
        // button's fill is sampled and not its text.
        const QImage shot = widget<QPushButton>(app, "b_add")->grab().toImage();
        QCOMPARE(shot.pixelColor(4, shot.height() / 2).name(), QString(gui::palette("light").go));
        QTest::mouseClick(app.findChild<QRadioButton*>("rb_dark"), Qt::LeftButton);
        // A grab is a snapshot, so a second one is needed after the switch. The highlight set
        // earlier must outlast the switch and take the other palette's colour.
        const QImage dark = widget<QPushButton>(app, "b_add")->grab().toImage();
        QCOMPARE(dark.pixelColor(4, dark.height() / 2).name(), QString(gui::palette("dark").go));
    }

    void fonts_fall_back_to_the_default_sans_serif() {
        QApplication* app = qApp;
        Q_UNUSED(app);
        const QFont f = gui::ui_font(9, true);
        QCOMPARE(f.pointSize(), 9);
        QCOMPARE(f.weight(), QFont::Bold);
        // The family depends on the fonts installed: only where Segoe UI is absent is the system's
        // general font expected.
        if (!QFontDatabase::families().contains("Segoe UI")) {
            QCOMPARE(f.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        }
        QVERIFY(gui::style_sheet(gui::palette("light")).contains(gui::ui_family()));
    }
};

QTEST_MAIN(ThemeTest)
#include "theme_test.moc"
