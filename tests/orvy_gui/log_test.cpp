// The activity log: lines from any thread reach the pane whole and in the
// order in which they were sent, and every error of a handler or a worker
// becomes a line of it.
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <atomic>
#include <chrono>
#include <regex>
#include <thread>

#include "base/errors.h"
#include "orvy_gui/jobs/tasks.h"
#include "orvy_gui/jobs/threads.h"
#include "orvy_gui/widgets/styles.h"
#include "tests/orvy_gui/gui_harness.h"

using gui_test::Harness;
using gui_test::queue_of;
using gui_test::widget;

namespace {

// The final newline is cut before the split, since it would otherwise add an empty last entry;
// blank lines inside stay, so "a\n\nb\n" gives "a", "", "b". An empty pane gives an empty list,
// not a list with one empty string.
QStringList pane_lines(const gui::App& app) {
    QString text = widget<QPlainTextEdit>(app, "log")->toPlainText();
    if (text.endsWith('\n')) text.chop(1);
    return text.isEmpty() ? QStringList() : text.split('\n');
}

// Lines "{tag} {n}" of one thread, in the order in which the pane shows them.
std::vector<int> numbers_of(const QStringList& lines, const QString& tag) {
    std::vector<int> out;
    for (const QString& line : lines) {
        // With tag "beta", the line "beta 12" is cut after five characters and gives 12. Text that
        // is no number gives 0, which then breaks the comparison with the expected sequence.
        if (line.startsWith(tag + " ")) out.push_back(line.mid(tag.size() + 1).toInt());
    }
    return out;
}

}  // namespace

// Each slot is one test with its own Harness, so no pane text carries over between them. The slots
// run on the UI thread, and the QTRY_ macros process events while they wait, which queued lines
// need to reach the pane; a plain check straight after a send from another thread could come too
// early.
class LogTest : public QObject {
    Q_OBJECT
  private slots:
    // Leading spaces must survive, and the empty line still gets its own newline, hence the two
    // newlines in a row before "fourth". The non-ASCII characters match only if say() reads its
    // std::string as UTF-8.
    void lines_reach_the_pane_with_a_newline_each() {
        Harness h;
        auto& app = h.open();
        app.say("first");
        app.say("  indented second");
        app.say("");
        app.say("fourth: \u00e9\u2713");
        QTRY_COMPARE(widget<QPlainTextEdit>(app, "log")->toPlainText(),
                     QString::fromUtf8("first\n  indented second\n\nfourth: \u00e9\u2713\n"));
    }

    void lines_from_two_threads_show_whole_and_in_order() {
        Harness h;
        auto& app = h.open();
        constexpr int N = 400;
        auto writer = [&app](const char* tag) {
            // say() from another thread: queued to the UI thread.
            for (int i = 0; i < N; ++i)
                app.context().say(std::string(tag) + " " + std::to_string(i));
        };
        std::thread a(writer, "alpha"), b(writer, "beta");
        // The joins block the UI thread, so say() on the writers' side must not wait for the pane,
        // or the test would hang. After them all 800 calls have been made, but the lines may still
        // be queued.
        a.join();
        b.join();
        // The window's own start-up may say a line in between when the writers are slow.
        const auto written = [&app] {
            QStringList mine;
            // Searching for the tag anywhere in the line, not just at its start, keeps torn or
            // merged lines in the list, so that the pattern check below can reject them.
            for (const QString& line : pane_lines(app))
                if (line.contains("alpha") || line.contains("beta")) mine << line;
            return mine;
        };
        QTRY_COMPARE_WITH_TIMEOUT(written().size(), qsizetype(2 * N), 10000);
        const QStringList lines = written();
        // Both anchors matter: two lines run together, such as "alpha 1beta 2", contain valid
        // pieces but fail the match as a whole.
        const QRegularExpression whole("^(alpha|beta) \\d+$");
        for (const QString& line : lines)
            QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
        std::vector<int> expected(N);
        for (int i = 0; i < N; ++i)
            expected[static_cast<size_t>(i)] = i;
        // Order is required only within one thread; how the alpha and beta lines interleave is
        // left open.
        QCOMPARE(numbers_of(lines, "alpha"), expected);
        QCOMPARE(numbers_of(lines, "beta"), expected);
    }

    void the_end_stays_in_view() {
        Harness h;
        auto& app = h.open(true);
        for (int i = 0; i < 200; ++i)
            app.say("line " + std::to_string(i));
        QTRY_VERIFY(widget<QPlainTextEdit>(app, "log")->toPlainText().contains("line 199"));
        QScrollBar* bar = widget<QPlainTextEdit>(app, "log")->verticalScrollBar();
        // Without this check the next one could pass with nothing to scroll, as 0 == 0.
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
    }

    // Every line stays, the pane scrolls, failed work stands out in the
    // palette's error colour (in both palettes), and Copy log takes it all.
    void a_log_you_can_read_and_copy() {
        Harness h;
        auto& app = h.open(true);
        auto* log = widget<QPlainTextEdit>(app, "log");
        QCOMPARE(log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        for (int i = 0; i < 3000; ++i)
            app.say("line " + std::to_string(i));
        app.say("  FAILED a.mp3: the voice is broken");
        app.say("done: 0/1 rendered into /tmp/out");
        QTRY_VERIFY(log->toPlainText().contains("done: 0/1"));
        // The very first line must still be there after 3002 lines, so the pane may not drop its
        // oldest ones.
        QVERIFY2(log->toPlainText().startsWith("line 0\n"),
                 qPrintable(log->toPlainText().left(200)));
        QCOMPARE(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
        // Gives the colour at the start of the first block with that beginning, or an invalid
        // QColor if there is none. An invalid colour would also differ from the error colour, so
        // the wait for "done: 0/1" above has to come first.
        const auto colour_of = [log](const QString& start) {
            for (QTextBlock b = log->document()->begin(); b.isValid(); b = b.next())
                if (b.text().startsWith(start))
                    return QTextCursor(b).charFormat().foreground().color();
            return QColor();
        };
        for (const char* theme : {"light", "dark"}) {
            // The text is not written again between the two rounds, so switching the theme must
            // recolour lines already in the pane.
            app.apply_theme(theme);
            const QColor failed = QColor(gui::palette(theme).failed);
            QTextCursor at(log->document()->findBlockByNumber(3000));
            at.movePosition(QTextCursor::NextCharacter);
            QCOMPARE(at.charFormat().foreground().color(), failed);
            QVERIFY(colour_of("done: ") != failed);
        }
        // Cleared first, so that the text compared below can only come from the click.
        QGuiApplication::clipboard()->clear();
        widget<QPushButton>(app, "b_copy_log")->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), log->toPlainText());
    }

    void posted_tasks_run_in_order_on_the_ui_thread() {
        Harness h;
        auto& app = h.open();
        std::vector<int> ran;
        const auto ui_thread = QThread::currentThread();
        bool all_on_ui = true;
        std::thread worker([&] {
            for (int i = 0; i < 50; ++i) {
                // The loop variable is captured by value because it changes before the task runs.
                // The other captures are references to locals, which stay alive because the test
                // waits for all 50 tasks. The vector and the flag have no lock, as the tasks are
                // meant to run on one thread.
                app.context().post([&, i] {
                    ran.push_back(i);
                    all_on_ui = all_on_ui && QThread::currentThread() == ui_thread;
                });
            }
        });
        worker.join();
        QTRY_COMPARE(ran.size(), size_t(50));
        for (int i = 0; i < 50; ++i)
            QCOMPARE(ran[static_cast<size_t>(i)], i);
        QVERIFY(all_on_ui);
    }

    void a_failing_task_ends_only_itself_with_a_log_line() {
        Harness h;
        auto& app = h.open();
        bool later_ran = false;
        app.context().post([] { throw std::runtime_error("posted task fails"); });
        // Posted behind the throwing task to show that the exception does not stop the queue.
        app.context().post([&] { later_ran = true; });
        QTRY_VERIFY(later_ran);
        QTRY_VERIFY(pane_lines(app).contains("posted task: internal failure: 'posted task fails'"));
        // Atomic because the worker thread sets it and the test thread reads it.
        std::atomic<bool> worker_done{false};
        bool ended = false;
        gui::BackgroundJob* job = app.context().tasks().start(
            gui::Task::scan, "failing",
            [&](const gui::JobLink& link) -> std::any {
                link.say("worker started");
                worker_done = true;
                throw base::IOError("worker fails");
            },
            [&](const gui::BackgroundJob& done) {
                // Set before the checks: a failing QVERIFY returns from this lambda only, and the
                // wait for the end below would then run into its timeout. The kind must already be
                // free when this callback runs.
                ended = true;
                QVERIFY(!app.context().tasks().running(gui::Task::scan));
                QCOMPARE(done.state(), gui::BackgroundJob::State::failed);
                QCOMPARE(done.error(), QString("IOError: worker fails"));
            });
        QVERIFY(job);
        // One task of a kind at a time.
        QVERIFY(!app.context().tasks().start(gui::Task::scan, "second",
                                             [](const gui::JobLink&) -> std::any { return {}; }));
        QTRY_VERIFY(ended);
        QVERIFY(worker_done.load());
        const QStringList lines = pane_lines(app);
        // Needed before the next check: indexOf() gives -1 for a missing line, and -1 + 1 would
        // match an error line at index 0.
        QVERIFY(lines.indexOf("worker started") >= 0);
        QCOMPARE(lines.indexOf("error: IOError: worker fails"),
                 lines.indexOf("worker started") + 1);
        QVERIFY(!app.context().tasks().running(gui::Task::scan));
    }

    void closing_stops_a_task_and_waits_for_it() {
        Harness h;
        auto& app = h.open();
        std::atomic<bool> saw_stop{false};
        app.context().tasks().start(
            gui::Task::render, "waiting", [&](const gui::JobLink& link) -> std::any {
                // The worker leaves this loop only once a stop is requested, so stop_work() has to
                // request it before it waits.
                while (!link.stopped())
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                saw_stop = true;
                return {};
            });
        app.stop_work();
        // A plain QVERIFY, not a QTRY one, because stop_work() may return only after the worker
        // has ended. The worker also writes to a local of this test, which must outlive it.
        QVERIFY(saw_stop.load());
    }

    // A job's result, progress and lines reach the UI thread in the order
    // the worker sent them, and its end comes after all of them.
    void a_jobs_progress_lines_and_result_arrive_in_order() {
        Harness h;
        auto& app = h.open();
        QStringList seen;
        gui::BackgroundJob* job = app.context().tasks().start(
            gui::Task::scan, "counting", [](const gui::JobLink& link) -> std::any {
                for (int i = 1; i <= 3; ++i) {
                    // The shares 0.25, 0.5 and 0.75 are exact in binary, so both their text and
                    // the final comparison with 0.75 are reliable.
                    link.progress(i / 4.0, "step " + std::to_string(i));
                    link.say("line " + std::to_string(i));
                }
                return 42;
            });
        QVERIFY(job);
        // Connected after start() but before events are processed again, so signals queued to the
        // UI thread cannot arrive ahead of the connections. The lambdas write to a local list,
        // which is why the test waits for "finished".
        connect(job, &gui::BackgroundJob::progressed, this,
                [&](double share, const QString& detail) {
                    seen << QString("%1 %2").arg(share).arg(detail);
                });
        connect(job, &gui::BackgroundJob::said, this, [&](const QString& line) { seen << line; });
        connect(job, &gui::BackgroundJob::finished, this, [&] { seen << "finished"; });
        QTRY_VERIFY(seen.contains("finished"));
        QCOMPARE(seen, QStringList({"0.25 step 1", "line 1", "0.5 step 2", "line 2", "0.75 step 3",
                                    "line 3", "finished"}));
        QCOMPARE(job->state(), gui::BackgroundJob::State::done);
        QCOMPARE(job->result_as<int>(), 42);
        // The share stays at the last value the worker reported; finishing does not raise it to 1.
        QCOMPARE(job->share(), 0.75);
        QVERIFY(!job->stop_time());
    }
};

// Supplies main() with the application object and runs the slots. The moc output is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(LogTest)
#include "log_test.moc"
