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
        // The screens are the available areas: the window asks for less than
        // the floor of 1060 x 940.
        QTest::newRow("full HD") << 900 << 700 << 1920 << 1050 << "1060x940+430+36";
        // Limited to the available area in both directions.
        QTest::newRow("laptop 1366x768") << 1095 << 738 << 1366 << 740 << "1095x740+135+0";
        QTest::newRow("1280x720") << 1060 << 940 << 1280 << 690 << "1060x690+110+0";
        QTest::newRow("1024 wide") << 1100 << 940 << 1024 << 740 << "1024x740+0+0";
        // A larger request is kept, up to the available area.
        QTest::newRow("tall request") << 1200 << 1500 << 2560 << 1400 << "1200x1400+680+0";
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

    // The frame the window manager adds counts: the frame, not only the
    // window's own area, lies inside the available area.
    void the_frame_fits_the_available_area_data() {
        QTest::addColumn<int>("screen_w");
        QTest::addColumn<int>("screen_h");
        QTest::addColumn<QString>("expected");
        // A 40 px panel at the bottom, a 28 px title bar and 4 px borders.
        QTest::newRow("1280x720") << 1280 << 680 << "1095x648+88+0";
        QTest::newRow("1366x768") << 1366 << 728 << "1095x696+131+0";
        QTest::newRow("1920x1080") << 1920 << 1040 << "1095x940+408+22";
    }
    void the_frame_fits_the_available_area() {
        QFETCH(int, screen_w);
        QFETCH(int, screen_h);
        QFETCH(QString, expected);
        const gui::FrameMargins frame{4, 28, 4, 4};
        const auto g = gui::window_geometry(1095, 738, screen_w, screen_h, frame);
        QCOMPARE(QString::fromStdString(g.text()), expected);
        QVERIFY(g.x + frame.left + g.width + frame.right <= screen_w);
        QVERIFY(g.y + frame.top + g.height + frame.bottom <= screen_h);
    }

    void never_outside_the_available_area() {
        const auto g = gui::window_geometry(3001, 2000, 1000, 1000);
        QCOMPARE(QString::fromStdString(g.text()), QString("1000x1000+0+0"));
    }
};

QTEST_APPLESS_MAIN(GeometryTest)
#include "geometry_test.moc"
