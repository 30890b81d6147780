// Hover help: Qt's own tooltip shows each help text, on the screen and in
// its own colours whatever the palette, and help can only be asked for by a
// Help that has a text.
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <string>
#include <string_view>
#include <type_traits>

#include "orvy_gui/widgets/help.h"
#include "orvy_gui/widgets/styles.h"

// Help is asked for by kind, never by a text that might name no help.
static_assert(!std::is_convertible_v<const char*, gui::Help>);
static_assert(!std::is_convertible_v<std::string_view, gui::Help>);
static_assert(!std::is_convertible_v<int, gui::Help>);

namespace {

// Asks `w` for its tooltip as the pointer resting on it does.
void hover(QWidget* w) {
    const QPoint at(4, 4);
    QHelpEvent event(QEvent::ToolTip, at, w->mapToGlobal(at));
    QCoreApplication::sendEvent(w, &event);
}

// The tooltip window on show, or null.
QWidget* shown_tip() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowFlags().testFlag(Qt::ToolTip) && w->isVisible()) return w;
    }
    return nullptr;
}

}  // namespace

class TipTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        window = new QWidget;
        window->setStyleSheet(gui::style_sheet(gui::palette("dark")));
        auto* v = new QVBoxLayout(window);
        button = new QPushButton("Render all");
        v->addWidget(button);
        window->move(100, 80);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    void cleanup() {
        QToolTip::hideText();
        delete window;
    }

    void every_help_has_a_text() {
        for (int i = 0; i < gui::HELP_COUNT; ++i) {
            const auto help = static_cast<gui::Help>(i);
            QVERIFY2(!gui::help_text(help).empty(), qPrintable(QString::number(i)));
        }
    }

    void hovering_shows_the_help_through_qt() {
        gui::set_help(button, gui::Help::render_all);
        hover(button);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(),
                 QString::fromUtf8(gui::help_text(gui::Help::render_all).c_str()));
    }

    // A reason why a button is off follows its help after a blank line, and
    // goes when it no longer holds.
    void more_text_follows_the_help() {
        const QString help = QString::fromUtf8(gui::help_text(gui::Help::send).c_str());
        gui::set_help(button, gui::Help::send, "Nothing rendered yet.");
        QCOMPARE(button->toolTip(), help + "\n\nNothing rendered yet.");
        gui::set_help(button, gui::Help::send);
        QCOMPARE(button->toolTip(), help);
    }

    // Near the screen's right and bottom edges the help is moved so that all
    // of it can be read.
    void stays_on_the_screen() {
        const QRect area = window->screen()->availableGeometry();
        window->move(area.right() - window->width() - 2, area.bottom() - window->height() - 2);
        QTest::qWait(50);
        gui::set_help(button, gui::Help::preset);
        hover(button);
        QTRY_VERIFY(shown_tip());
        const QRect shown = shown_tip()->frameGeometry();
        QVERIFY2(area.contains(shown), qPrintable(QString("%1,%2 %3x%4")
                                                      .arg(shown.x())
                                                      .arg(shown.y())
                                                      .arg(shown.width())
                                                      .arg(shown.height())));
    }

    // The help box keeps colours of its own: the same in either palette,
    // so the dark palette's background is not under it.
    void keeps_its_own_colours() {
        QString seen[2];
        const char* themes[] = {"light", "dark"};
        for (int i = 0; i < 2; ++i) {
            window->setStyleSheet(gui::style_sheet(gui::palette(themes[i])));
            gui::set_help(button, gui::Help::render_all);
            hover(button);
            QTRY_VERIFY(shown_tip());
            const QImage shot = shown_tip()->grab().toImage();
            seen[i] = shot.pixelColor(2, shot.height() / 2).name();
            QToolTip::hideText();
            QTRY_VERIFY(!shown_tip());
        }
        QCOMPARE(seen[1], seen[0]);
        QVERIFY(seen[1] != QString(gui::palette("dark").bg));
    }

    // Help laid out in two columns (the presets') keeps them lined up in a
    // fixed-pitch font; running text stays plain text with its line breaks.
    void columns_stay_lined_up() {
        gui::set_help(button, gui::Help::preset);
        QVERIFY(button->toolTip().startsWith("<pre>"));
        QVERIFY(button->toolTip().contains("\nRecognition  single"));
        gui::set_help(button, gui::Help::wpm);
        QVERIFY(!Qt::mightBeRichText(button->toolTip()));
        QVERIFY(button->toolTip().contains('\n'));
    }

  private:
    QWidget* window = nullptr;
    QPushButton* button = nullptr;
};

QTEST_MAIN(TipTest)
#include "tip_test.moc"
