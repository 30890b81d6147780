/*
 * Shows the progress of one piece of work in a row that stays hidden between runs. begin() resets
 * the row and starts the clock, set_done() moves the bar and estimates the time left from that
 * clock, and end() hides the row again. begin() has to come first, since the estimate rests on its
 * clock.
 */
#include "orvy_gui/task_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "base/format.h"
#include "orvy_gui/job_queue.h"
#include "orvy_gui/threads.h"

namespace gui {

namespace {

// The bar's full range, so a share of 0.42 becomes the value 420.
constexpr int STEPS = 1000;

}  // namespace

std::string eta_text(double elapsed_seconds, double share) {
    // Too early a guess jumps about; a second of work and 2 % say enough.
    if (share < 0.02 || share >= 1 || elapsed_seconds < 1) return "";
    // Assumes a steady pace: 42 s spent at a share of 0.375 leaves 42 * 0.625 / 0.375 = 70 s. The
    // check above also keeps a zero share from dividing.
    return "about " + base::clock_text(elapsed_seconds * (1 - share) / share) + " left";
}

TaskBar::TaskBar(const QString& name, std::function<void()> on_cancel, QWidget* parent)
    : QFrame(parent) {
    setObjectName(name);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 2, 0, 2);
    h->setSpacing(8);
    what_ = new QLabel;
    bar_ = new QProgressBar;
    bar_->setObjectName(name + "_progress");
    bar_->setRange(0, STEPS);
    bar_->setTextVisible(true);
    eta_ = new QLabel;
    eta_->setObjectName(name + "_eta");
    cancel_ = new QPushButton("Cancel");
    cancel_->setObjectName(name + "_cancel");
    // run_guarded() keeps an exception in the handler from escaping into Qt's event loop.
    QObject::connect(cancel_, &QPushButton::clicked, cancel_,
                     [on_cancel = std::move(on_cancel)] { run_guarded("handler", on_cancel); });
    h->addWidget(what_);
    h->addWidget(bar_, 1);
    h->addWidget(eta_);
    h->addWidget(cancel_);
    hide();
}

void TaskBar::begin(const QString& what) {
    what_->setText(what);
    bar_->setRange(0, STEPS);
    bar_->setValue(0);
    eta_->clear();
    cancel_->setEnabled(true);
    clock_.start();
    show();
}

void TaskBar::set_done(double share) {
    if (share < 0) {
        bar_->setRange(0, 0);  // busy, length unknown
        return;
    }
    // Ends the busy state that a negative share may have set.
    bar_->setRange(0, STEPS);
    bar_->setValue(static_cast<int>(std::min(1.0, share) * STEPS));
    eta_->setText(
        QString::fromStdString(eta_text(static_cast<double>(clock_.elapsed()) / 1000.0, share)));
}

void TaskBar::end() {
    hide();
}

}  // namespace gui
