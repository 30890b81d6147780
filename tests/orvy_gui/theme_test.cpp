// The two palettes: switching recolours the window at once, and a palette
// name that is not known shows the light colours and is kept.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "orvy_gui/styles.h"
#include "tests/orvy_gui/gui_harness.h"

using gui_test::Harness;
using gui_test::queue_of;
using gui_test::widget;

namespace {

// The colour of the log pane's background and of its text, from what it shows.
QString background_of(QWidget* w) {
    const QImage shot = w->grab().toImage();
    return shot.pixelColor(shot.width() - 6, shot.height() - 6).name();
}

QString text_colour_of(const QPlainTextEdit* log) {
    return log->palette().color(QPalette::Text).name();
}

}  // namespace

class ThemeTest : public QObject {
    Q_OBJECT
  private slots:
    void palettes() {
        QCOMPARE(QString(gui::palette("dark").bg), QString("#2b2b2b"));
        QCOMPARE(QString(gui::palette("light").log_bg), QString("#ffffff"));
        QCOMPARE(QString(gui::palette("sepia").bg), QString("#f0f0f0"));
        QCOMPARE(QString(gui::palette("").accent), QString("#14487a"));
    }

    void switching_recolours_the_log_at_once() {
        Harness h;
        auto& app = h.open(true);
        app.say("some text in the log");
        QTRY_VERIFY(!widget<QPlainTextEdit>(app, "log")->toPlainText().isEmpty());
        QCOMPARE(background_of(widget<QPlainTextEdit>(app, "log")->viewport()), QString("#ffffff"));
        QCOMPARE(text_colour_of(widget<QPlainTextEdit>(app, "log")), QString("#1a1a1a"));

        QTest::mouseClick(app.findChild<QRadioButton*>("rb_dark"), Qt::LeftButton);
        // No event loop turn in between: the change is immediate.
        QCOMPARE(background_of(widget<QPlainTextEdit>(app, "log")->viewport()), QString("#1e1e1e"));
        QCOMPARE(text_colour_of(widget<QPlainTextEdit>(app, "log")), QString("#d8d8d8"));
        QCOMPARE(app.theme(), std::string("dark"));
        QCOMPARE(app.field("theme"), std::string("dark"));
        QVERIFY(app.context().cfg["theme"] == base::Json("dark"));
        QCOMPARE(background_of(app.context().root), QString("#2b2b2b"));
        QCOMPARE(widget<QLabel>(app, "coffee")->palette().color(QPalette::WindowText).name(),
                 QString("#7fb3e8"));

        QTest::mouseClick(app.findChild<QRadioButton*>("rb_light"), Qt::LeftButton);
        QCOMPARE(background_of(widget<QPlainTextEdit>(app, "log")->viewport()), QString("#ffffff"));
        QCOMPARE(widget<QLabel>(app, "coffee")->palette().color(QPalette::WindowText).name(),
                 QString("#14487a"));
    }

    void unknown_palette_shows_light_and_is_kept() {
        Harness h;
        h.write_config(R"({"theme": "sepia"})");
        auto& app = h.open(true);
        QCOMPARE(app.theme(), std::string("sepia"));
        QCOMPARE(background_of(widget<QPlainTextEdit>(app, "log")->viewport()), QString("#ffffff"));
        QCOMPARE(background_of(app.context().root), QString("#f0f0f0"));
        QVERIFY(!app.findChild<QRadioButton*>("rb_light")->isChecked());
        QVERIFY(!app.findChild<QRadioButton*>("rb_dark")->isChecked());
        app.save_settings();
        QVERIFY(base::Json::parse(h.read_config())["theme"] == base::Json("sepia"));

        QTest::mouseClick(app.findChild<QRadioButton*>("rb_dark"), Qt::LeftButton);
        QVERIFY(app.findChild<QRadioButton*>("rb_dark")->isChecked());
        QCOMPARE(background_of(widget<QPlainTextEdit>(app, "log")->viewport()), QString("#1e1e1e"));
    }

    void stored_dark_palette_applies_at_start() {
        Harness h;
        h.write_config(R"({"theme": "dark"})");
        auto& app = h.open(true);
        QCOMPARE(background_of(widget<QPlainTextEdit>(app, "log")->viewport()), QString("#1e1e1e"));
        QCOMPARE(background_of(app.context().root), QString("#2b2b2b"));
    }

    void named_styles_of_the_buttons() {
        Harness h;
        auto& app = h.open(true);
        QCOMPARE(gui::style_of(widget<QPushButton>(app, "b_add")), QString("Idle.TButton"));
        QCOMPARE(gui::style_of(widget<QPushButton>(app, "b_render")), QString("Idle.TButton"));
        QCOMPARE(gui::style_of(widget<QPushButton>(app, "b_find")), QString("Idle.TButton"));
        QCOMPARE(gui::style_of(widget<QPushButton>(app, "b_send")), QString("Send.TButton"));
        QVERIFY(!widget<QPushButton>(app, "b_send")->isEnabled());
        // A highlighted button takes the palette's go colour.
        gui::set_style(widget<QPushButton>(app, "b_add"), "Go.TButton");
        const QImage shot = widget<QPushButton>(app, "b_add")->grab().toImage();
        QCOMPARE(shot.pixelColor(4, shot.height() / 2).name(), QString("#1f7a34"));
        QTest::mouseClick(app.findChild<QRadioButton*>("rb_dark"), Qt::LeftButton);
        const QImage dark = widget<QPushButton>(app, "b_add")->grab().toImage();
        QCOMPARE(dark.pixelColor(4, dark.height() / 2).name(), QString("#2e9c4a"));
    }

    void fonts_fall_back_to_the_default_sans_serif() {
        QApplication* app = qApp;
        Q_UNUSED(app);
        const QFont f = gui::ui_font(9, true);
        QCOMPARE(f.pointSize(), 9);
        QCOMPARE(f.weight(), QFont::Bold);
        if (!QFontDatabase::families().contains("Segoe UI")) {
            QCOMPARE(f.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        }
        QVERIFY(gui::style_sheet(gui::palette("light")).contains(gui::ui_family()));
    }
};

QTEST_MAIN(ThemeTest)
#include "theme_test.moc"
