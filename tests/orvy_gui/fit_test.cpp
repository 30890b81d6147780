// The window's layout on common screens: at each size every control keeps
// its full size inside the window, the job list and the log show enough rows,
// the extra height of a larger screen goes to them, and below the minimum
// the settings area scrolls instead of squashing its rows.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

#include "orvy_gui/geometry.h"
#include "orvy_gui/panels/preview_panel.h"
#include "orvy_gui/widgets/timeline_view.h"
#include "tests/orvy_gui/flows_support.h"
#include "tests/orvy_gui/gui_harness.h"

using gui_test::Harness;
using gui_test::widget;

namespace {

// The window at `size`, on the fixture lesson data with a job queued, laid out.
gui::App& open_at(Harness& h, QSize size) {
    h.write_config("{\"wordlists\": \"" + gui_test::fixture_wordlists().generic_string() + "\"}");
    auto& app = h.open(true);
    if (!gui_test::wait_for_line(app, "loaded 10 lessons")) qWarning("lesson data did not load");
    app.jobs().add_job();
    // As on a screen lower than the window's own minimum (Window::place).
    h.window->setMinimumSize(0, 0);
    h.window->resize(size);
    QApplication::processEvents();
    h.window->layout()->activate();
    QApplication::processEvents();
    return app;
}

// The controls a user reads or presses.
bool control(const QWidget* w) {
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QGroupBox*>(w) || qobject_cast<const QTreeView*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const gui::TimelineView*>(w);
}

// What is wrong with the controls of the window: one line per control
// smaller than its minimum size hint or (outside the settings area, which
// may scroll) reaching out of the window.
QStringList misfits(const Harness& h) {
    QStringList out;
    const QWidget* settings = h.app().findChild<QScrollArea*>("settings_area")->widget();
    const QRect window = h.window->rect();
    for (QWidget* w : h.window->findChildren<QWidget*>()) {
        // An editable drop-down's own entry is its business.
        if (!control(w) || !w->isVisibleTo(h.window.get()) ||
            qobject_cast<const QComboBox*>(w->parentWidget()))
            continue;
        const QString name =
            w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName();
        const QSize least = w->minimumSizeHint();
        if (w->height() < least.height() || w->width() < least.width())
            out << QString("%1 %2x%3 below %4x%5")
                       .arg(name)
                       .arg(w->width())
                       .arg(w->height())
                       .arg(least.width())
                       .arg(least.height());
        if (settings->isAncestorOf(w)) continue;
        const QRect at(w->mapTo(h.window.get(), QPoint(0, 0)), w->size());
        if (!window.contains(at))
            out << QString("%1 at %2,%3 %4x%5 outside the window")
                       .arg(name)
                       .arg(at.x())
                       .arg(at.y())
                       .arg(at.width())
                       .arg(at.height());
    }
    return out;
}

// Whole rows the job list shows, and whole lines the log shows.
int list_rows(const gui::App& app) {
    const QTreeView* list = app.jobs().list();
    return list->viewport()->height() / list->visualRect(list->model()->index(0, 0)).height();
}
int log_lines(const gui::App& app) {
    const auto* log = widget<QPlainTextEdit>(app, "log");
    return log->viewport()->height() / log->fontMetrics().lineSpacing();
}

QScrollBar* settings_scroll(const gui::App& app) {
    return app.findChild<QScrollArea*>("settings_area")->verticalScrollBar();
}

}  // namespace

class FitTest : public QObject {
    Q_OBJECT
  private slots:
    void common_screens_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("rows");   // the job list's rows at least
        QTest::addColumn<int>("lines");  // the log's lines at least
        QTest::newRow("1280x720") << QSize(1280, 720) << 5 << 6;
        QTest::newRow("1366x768") << QSize(1366, 768) << 5 << 6;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << 12 << 10;
    }
    void common_screens() {
        QFETCH(QSize, size);
        QFETCH(int, rows);
        QFETCH(int, lines);
        Harness h;
        auto& app = open_at(h, size);
        QCOMPARE(h.window->size(), size);
        const QStringList wrong = misfits(h);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("\n")));
        // The settings are whole, unscrolled.
        QCOMPARE(settings_scroll(app)->maximum(), 0);
        QVERIFY2(list_rows(app) >= rows, qPrintable(QString::number(list_rows(app))));
        QVERIFY2(log_lines(app) >= lines, qPrintable(QString::number(log_lines(app))));
    }

    // On a desktop with a panel at the bottom and title bars, the window's
    // frame, not only its own area, lies inside the area the panel leaves,
    // and nothing in it is squashed.
    void the_frame_fits_above_a_panel_data() {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void the_frame_fits_above_a_panel() {
        QFETCH(QSize, screen);
        Harness h;
        open_at(h, screen);
        const QRect area(0, 0, screen.width(), screen.height() - 40);  // a 40 px panel below
        const QMargins frame(4, 28, 4, 4);
        h.window->place(area, frame);
        QApplication::processEvents();
        // The frame's top left corner is where the window was moved to.
        const QRect framed(h.window->pos(), h.window->size() + QSize(frame.left() + frame.right(),
                                                                     frame.top() + frame.bottom()));
        QVERIFY2(area.contains(framed), qPrintable(QString("%1,%2 %3x%4")
                                                       .arg(framed.x())
                                                       .arg(framed.y())
                                                       .arg(framed.width())
                                                       .arg(framed.height())));
        const QStringList wrong = misfits(h);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("\n")));
    }

    // The smallest window the user can make still squashes nothing.
    void the_smallest_window_squashes_nothing() {
        Harness h;
        open_at(h, QSize(gui::MIN_WINDOW_WIDTH, gui::MIN_WINDOW_HEIGHT));
        const QStringList wrong = misfits(h);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("\n")));
    }

    void below_the_minimum_the_settings_scroll() {
        Harness h;
        auto& app = open_at(h, QSize(1280, 560));
        const QStringList wrong = misfits(h);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("\n")));
        QVERIFY(settings_scroll(app)->maximum() > 0);
        QVERIFY(settings_scroll(app)->isVisible());
    }
};

QTEST_MAIN(FitTest)
#include "fit_test.moc"
