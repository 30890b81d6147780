// The timeline picture: pieces in order across the strip in proportion to
// their lengths, and the hover text of each.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "orvy_gui/widgets/timeline_view.h"

namespace {

voice::LessonTimeline three_pieces() {
    voice::LessonTimeline t;
    t.cards = {{"ABC", "alpha"}};
    // A quarter lead-in, half Morse, a quarter voice.
    t.pieces = {{voice::PieceKind::pause, std::nullopt, 0, 22050},
                {voice::PieceKind::morse, 0, 22050, 44100},
                {voice::PieceKind::voice, 0, 66150, 22050}};
    t.total = 88200;
    return t;
}

// `cards` cards of a second each: half a second of Morse, then as much voice.
voice::LessonTimeline many_cards(size_t cards) {
    voice::LessonTimeline t;
    uint64_t at = 0;
    for (size_t i = 0; i < cards; ++i) {
        t.cards.push_back({"ABC", "alpha"});
        t.pieces.push_back({voice::PieceKind::morse, i, at, 11025});
        t.pieces.push_back({voice::PieceKind::voice, i, at + 11025, 11025});
        at += 22050;
    }
    t.total = at;
    return t;
}

QWheelEvent wheel(QPointF at, int notches) {
    return QWheelEvent(at, at, QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
}

}  // namespace

class TimelineViewTest : public QObject {
    Q_OBJECT
  private slots:
    void pieces_map_to_x_ranges_and_hover_texts() {
        gui::TimelineView view(gui::palette("light"));
        view.resize(416, view.sizeHint().height());  // a strip of 400 px
        view.set_timeline(three_pieces());
        const std::pair<int, int> ranges[] = {{8, 108}, {108, 308}, {308, 408}};
        for (size_t i = 0; i < std::size(ranges); ++i)
            QCOMPARE(view.x_range(i), ranges[i]);
        const std::pair<int, QString> hovers[] = {
            {7, ""},
            {8, "Lead-in (pause, 1.0 s)"},
            {107, "Lead-in (pause, 1.0 s)"},
            {108, "Card 1: ABC (Morse, 2.0 s)"},
            {407, "Card 1: ABC (voice \"alpha\", 1.0 s)"},
            {408, ""},
        };
        for (const auto& [x, text] : hovers)
            QCOMPARE(view.hover_text(x), text);

        // Both palettes paint, and a new timeline replaces the old one.
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.set_palette(gui::palette("dark"));
        view.set_position(0, 1.5);
        QVERIFY(!view.grab().isNull());
        view.set_timeline({});
        QCOMPARE(view.hover_text(100), QString());
        QVERIFY(!view.grab().isNull());
    }

    // A lesson of 600 one-second cards on a 400 px strip: a boundary every
    // 2/3 px would make a solid bar; only those BOUNDARY_GAP px apart are
    // drawn, as gaps in the background colour. Zoomed in, each card shows.
    void boundaries_are_drawn_only_where_there_is_room() {
        gui::TimelineView view(gui::palette("light"));
        view.resize(416, view.sizeHint().height());
        view.set_timeline(many_cards(600));
        const auto check_gaps = [&](const std::vector<int>& xs) {
            for (size_t i = 1; i < xs.size(); ++i)
                QVERIFY(xs[i] - xs[i - 1] >= gui::TimelineView::BOUNDARY_GAP);
            for (const int x : xs)
                QVERIFY(x >= 8 && x < 408);
        };
        const std::vector<int> whole = view.boundary_xs();
        QVERIFY(!whole.empty());
        QVERIFY(whole.size() <= 400 / gui::TimelineView::BOUNDARY_GAP + 1);
        check_gaps(whole);
        // Painted in the window's background colour (a gap), not the text's.
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage shot = view.grab().toImage();
        const gui::Palette& light = gui::palette("light");
        QCOMPARE(shot.pixelColor(whole[whole.size() / 2], 34), QColor(light.bg));
        QCOMPARE(gui::boundary_colour(light), QColor(light.bg));
        QVERIFY(gui::boundary_colour(light) != QColor(light.text));

        // 60 cards on the strip: every one of the 59 inside it has its boundary.
        view.zoom_by(10, 208);
        QCOMPARE(view.zoom(), 10.0);
        const auto [from, to] = view.shown_seconds();
        QCOMPARE(to - from, 60.0);
        const std::vector<int> zoomed = view.boundary_xs();
        QVERIFY(zoomed.size() >= 59);
        check_gaps(zoomed);
    }

    // The wheel zooms around the pointer, dragging scrolls within the
    // lesson, a double click shows it all; Play's marker stays in view.
    void zoom_and_scroll_keep_the_marker_in_view() {
        gui::TimelineView view(gui::palette("dark"));
        view.resize(416, view.sizeHint().height());
        view.set_timeline(many_cards(600));  // 10 minutes
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The time under the pointer (x = 108, a quarter in: 150 s) stays there.
        QWheelEvent in = wheel({108, 30}, 4);
        QApplication::sendEvent(&view, &in);
        QVERIFY(std::abs(view.zoom() - std::pow(1.25, 4)) < 1e-9);
        {
            const auto [from, to] = view.shown_seconds();
            QVERIFY(std::abs(from + (to - from) / 4 - 150) < 0.5);
        }
        // Zooming out stops at the whole lesson, in at about two seconds.
        QWheelEvent out = wheel({108, 30}, -40);
        QApplication::sendEvent(&view, &out);
        QCOMPARE(view.zoom(), 1.0);
        QCOMPARE(view.shown_seconds(), std::make_pair(0.0, 600.0));
        view.zoom_by(1e6, 208);
        QCOMPARE(view.zoom(), 300.0);

        // A drag to the left shows later times; it stops at the lesson's end.
        view.zoom_by(1.0 / 30, 8);  // ten times: a minute on the strip
        const double before = view.shown_seconds().first;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(300, 30), QPointF(300, 30),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(100, 30), QPointF(100, 30), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        QVERIFY(std::abs(view.shown_seconds().first - (before + 30)) < 0.5);
        view.scroll_by(-100000);
        QCOMPARE(view.shown_seconds().second, 600.0);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(100, 30), QPointF(100, 30),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &release);

        // Play's marker, wherever it goes, is in the part shown.
        for (const double at : {5.0, 61.0, 300.5, 599.0, 0.0}) {
            view.set_position(0, at);
            const auto [from, to] = view.shown_seconds();
            QVERIFY2(from <= at && at < to, qPrintable(QString::number(at)));
            QCOMPARE(to - from, 60.0);
        }
        // A marker already in view does not move the view.
        view.set_position(0, 30);
        QCOMPARE(view.shown_seconds().first, 0.0);
        // Hover texts follow the zoom: a minute on 400 px, x = 8 + 130 is 19.5 s in.
        QCOMPARE(view.hover_text(8 + 130), QString("Card 20: ABC (voice \"alpha\", 0.5 s)"));
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(100, 30), QPointF(100, 30),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &twice);
        QCOMPARE(view.zoom(), 1.0);
        QVERIFY(!view.grab().isNull());
    }
};

QTEST_MAIN(TimelineViewTest)
#include "timeline_view_test.moc"
