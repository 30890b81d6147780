// The timeline picture: pieces in order across the strip in proportion to
// their lengths, and the hover text of each.
#include <QTest>

#include "orvy_gui/timeline_view.h"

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
};

QTEST_MAIN(TimelineViewTest)
#include "timeline_view_test.moc"
