// QR images: their size follows from the symbol's version, the scale and
// the quiet zone; the zone is white and the finder patterns are where a
// phone's camera looks for them.
#include <QGuiApplication>
#include <QTest>
#include <string>

#include "orvy_gui/widgets/qr.h"

class QrTest : public QObject {
    Q_OBJECT
  private slots:
    void size_data() {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("modules");
        // Lower-case letters are encoded byte by byte; at level M version 1
        // holds 14 bytes, version 4 holds 62 and version 5 holds 84. A
        // version v has 17 + 4v modules a side.
        QTest::newRow("v1") << 14 << 2 << 21;
        QTest::newRow("v2") << 15 << 2 << 25;
        QTest::newRow("v4 full") << 62 << 2 << 33;
        QTest::newRow("v5") << 63 << 2 << 37;
        QTest::newRow("scale 1") << 14 << 1 << 21;
        QTest::newRow("scale 5") << 62 << 5 << 33;
    }

    void size() {
        QFETCH(int, bytes);
        QFETCH(int, scale);
        QFETCH(int, modules);
        const QImage image = gui::qr_image(std::string(static_cast<size_t>(bytes), 'a'), scale);
        QVERIFY(!image.isNull());
        QCOMPARE(image.width(), (modules + 4) * scale);
        QCOMPARE(image.height(), image.width());
    }

    void default_scale_is_two() {
        const QImage image = gui::qr_image("hello");
        QCOMPARE(image.width(), (21 + 4) * 2);
    }

    void quiet_zone_and_finder() {
        const int scale = 3;
        const QImage image = gui::qr_image("https://example.org/vlc", scale);
        QVERIFY(!image.isNull());
        const int side = image.width();
        const int zone = 2 * scale;
        auto dark = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
        for (int i = 0; i < side; ++i) {
            for (int j = 0; j < zone; ++j) {
                QVERIFY2(
                    !dark(i, j) && !dark(j, i) && !dark(i, side - 1 - j) && !dark(side - 1 - j, i),
                    "quiet zone must be white");
            }
        }
        // The finder patterns' dark outer rings start right inside the zone,
        // in three corners; the fourth corner has none.
        QVERIFY(dark(zone, zone));
        QVERIFY(dark(side - zone - 1, zone));
        QVERIFY(dark(zone, side - zone - 1));
        // Inside the ring of the top-left finder: one module of white.
        QVERIFY(!dark(zone + scale, zone + scale));
        QVERIFY(dark(zone + 2 * scale, zone + 2 * scale));
    }

    void no_image_when_it_cannot_be_made() {
        // Far beyond what version 40 holds at level M.
        QVERIFY(gui::qr_image(std::string(5000, 'a')).isNull());
        QVERIFY(gui::qr_image("text", 0).isNull());
    }
};

QTEST_GUILESS_MAIN(QrTest)
#include "qr_test.moc"
