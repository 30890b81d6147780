// Where the main window opens, for screens of every size.
#include <QTest>

#include "orvy_gui/geometry.h"

class GeometryTest : public QObject {
    Q_OBJECT
  private slots:
    void window_geometry_data() {
        QTest::addColumn<int>("req_w");
        QTest::addColumn<int>("req_h");
        QTest::addColumn<int>("screen_w");
        QTest::addColumn<int>("screen_h");
        QTest::addColumn<QString>("expected");
        // The window asks for less than the floor of 1060 x 940.
        QTest::newRow("full HD") << 900 << 700 << 1920 << 1080 << "1060x940+430+46";
        // The height is limited to the screen less 60, the width is not.
        QTest::newRow("800 high") << 1060 << 940 << 1920 << 800 << "1060x740+430+20";
        QTest::newRow("1024 wide") << 1060 << 940 << 1024 << 768 << "1060x708+0+20";
        // A larger request is kept, up to the screen's height less 60.
        QTest::newRow("tall request") << 1200 << 1500 << 2560 << 1440 << "1200x1380+680+20";
        QTest::newRow("request fits") << 1100 << 1000 << 2560 << 1440 << "1100x1000+730+146";
        // Odd free space rounds down.
        QTest::newRow("odd free space") << 1061 << 941 << 1920 << 1200 << "1061x941+429+86";
        QTest::newRow("exact fit") << 1060 << 940 << 1060 << 1000 << "1060x940+0+20";
    }

    void window_geometry() {
        QFETCH(int, req_w);
        QFETCH(int, req_h);
        QFETCH(int, screen_w);
        QFETCH(int, screen_h);
        QFETCH(QString, expected);
        const auto g = gui::window_geometry(req_w, req_h, screen_w, screen_h);
        QCOMPARE(QString::fromStdString(g.text()), expected);
    }

    void floor_is_never_negative() {
        // A window wider than the screen still starts at the left edge.
        const auto g = gui::window_geometry(3001, 940, 1000, 1000);
        QCOMPARE(g.x, 0);
        QCOMPARE(g.width, 3001);
    }
};

QTEST_APPLESS_MAIN(GeometryTest)
#include "geometry_test.moc"
