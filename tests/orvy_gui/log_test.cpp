// The activity log: lines from any thread reach the pane whole and in the
// order in which they were queued.
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <atomic>
#include <regex>
#include <thread>

#include "orvy_gui/log_queue.h"
#include "tests/orvy_gui/gui_harness.h"

using gui_test::Harness;

namespace {

QStringList pane_lines(const gui::App& app) {
    QString text = app.log->toPlainText();
    if (text.endsWith('\n')) text.chop(1);
    return text.isEmpty() ? QStringList() : text.split('\n');
}

// Lines "{tag} {n}" of one thread, in the order in which the pane shows them.
std::vector<int> numbers_of(const QStringList& lines, const QString& tag) {
    std::vector<int> out;
    for (const QString& line : lines) {
        if (line.startsWith(tag + " ")) out.push_back(line.mid(tag.size() + 1).toInt());
    }
    return out;
}

}  // namespace

class LogTest : public QObject {
    Q_OBJECT
  private slots:
    void queue_keeps_order_and_empties() {
        gui::LogQueue q;
        q.push("one");
        q.push("two");
        QCOMPARE(q.take_all(), (std::vector<std::string>{"one", "two"}));
        QVERIFY(q.take_all().empty());
        q.push("three");
        QCOMPARE(q.take_all(), std::vector<std::string>{"three"});
    }

    void queue_from_two_threads() {
        gui::LogQueue q;
        constexpr int N = 20000;
        std::atomic<bool> go{false};
        auto writer = [&](char tag) {
            while (!go) {
            }
            for (int i = 0; i < N; ++i)
                q.push(std::string(1, tag) + std::to_string(i));
        };
        std::thread a(writer, 'a'), b(writer, 'b');
        std::vector<std::string> got;
        go = true;
        while (got.size() < 2 * N) {
            auto batch = q.take_all();
            got.insert(got.end(), batch.begin(), batch.end());
        }
        a.join();
        b.join();
        int next_a = 0, next_b = 0;
        for (const auto& line : got) {
            int& next = line[0] == 'a' ? next_a : next_b;
            QCOMPARE(line.substr(1), std::to_string(next));
            ++next;
        }
        QCOMPARE(next_a, N);
        QCOMPARE(next_b, N);
    }

    void lines_reach_the_pane_with_a_newline_each() {
        Harness h;
        auto& app = h.open();
        app.say("first");
        app.say("  indented second");
        app.say("");
        app.say("fourth: \u00e9\u2713");
        QTRY_COMPARE(app.log->toPlainText(),
                     QString::fromUtf8("first\n  indented second\n\nfourth: \u00e9\u2713\n"));
    }

    void lines_from_two_threads_show_whole_and_in_order() {
        Harness h;
        auto& app = h.open();
        constexpr int N = 400;
        auto writer = [&app](const char* tag) {
            // say() from a worker: through the link, as every worker does.
            const gui::WorkerLink ui = app.link();
            for (int i = 0; i < N; ++i)
                ui.say(std::string(tag) + " " + std::to_string(i));
        };
        std::thread a(writer, "alpha"), b(writer, "beta");
        a.join();
        b.join();
        QTRY_COMPARE_WITH_TIMEOUT(pane_lines(app).size(), qsizetype(2 * N), 10000);
        const QStringList lines = pane_lines(app);
        const QRegularExpression whole("^(alpha|beta) \\d+$");
        for (const QString& line : lines)
            QVERIFY2(whole.match(line).hasMatch(), qPrintable(line));
        std::vector<int> expected(N);
        for (int i = 0; i < N; ++i)
            expected[static_cast<size_t>(i)] = i;
        QCOMPARE(numbers_of(lines, "alpha"), expected);
        QCOMPARE(numbers_of(lines, "beta"), expected);
    }

    void the_end_stays_in_view() {
        Harness h;
        auto& app = h.open(true);
        for (int i = 0; i < 200; ++i)
            app.say("line " + std::to_string(i));
        QTRY_VERIFY(app.log->toPlainText().contains("line 199"));
        QScrollBar* bar = app.log->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
    }

    void posted_tasks_run_in_order_on_the_ui_thread() {
        Harness h;
        auto& app = h.open();
        std::vector<int> ran;
        const auto ui_thread = QThread::currentThread();
        bool all_on_ui = true;
        std::thread worker([&] {
            for (int i = 0; i < 50; ++i) {
                app.post([&, i] {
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

    void a_failing_task_ends_only_itself() {
        Harness h;
        auto& app = h.open();
        bool later_ran = false;
        app.post([] { throw std::runtime_error("posted task fails"); });
        app.post([&] { later_ran = true; });
        QTRY_VERIFY(later_ran);
        std::atomic<bool> worker_done{false};
        app.start_worker([&](const gui::WorkerLink& ui) {
            ui.say("worker started");
            worker_done = true;
            throw std::runtime_error("worker fails");
        });
        QTRY_VERIFY(worker_done.load());
        QTRY_VERIFY(app.log->toPlainText().contains("worker started"));
    }

    void posts_after_the_window_is_gone_are_dropped() {
        gui::WorkerLink ui = [] {
            Harness h;
            auto& app = h.open();
            return app.link();
        }();
        bool ran = false;
        ui.say("nobody reads this");
        ui.post([&] { ran = true; });
        QTest::qWait(50);
        QVERIFY(!ran);
    }
};

QTEST_MAIN(LogTest)
#include "log_test.moc"
