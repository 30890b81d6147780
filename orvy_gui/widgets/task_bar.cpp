/*
 * Follows one background job at a time through its signals. Showing a job drops the previous one's
 * connections, resets the bar and clock, and then takes in the new job's progress until it
 * finishes, which hides the bar again. The time left is guessed from the elapsed time and the
 * share done, until a measured value arrives and takes over for the rest of that job.
 */
#include "orvy_gui/widgets/task_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "base/format.h"
#include "orvy_gui/jobs/background_job.h"
#include "orvy_gui/jobs/job_queue.h"

namespace gui {

namespace {

constexpr int STEPS = 1000;
const QString PERCENT = "%p%";

}  // namespace

std::string eta_text(double elapsed_seconds, double share) {
    // Too early a guess jumps about; a second of work and 2 % say enough.
    if (share < 0.02 || share >= 1 || elapsed_seconds < 1) return "";
    // Assumes a steady pace: 30 seconds for a share of 0.3 leave 30 * 0.7 / 0.3 = 70 seconds.
    return left_text(elapsed_seconds * (1 - share) / share);
}

std::string left_text(double seconds) {
    return "about " + base::clock_text(seconds) + " left";
}

TaskBar::TaskBar(const QString& name, QWidget* parent) : QFrame(parent) {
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
    QObject::connect(cancel_, &QPushButton::clicked, this, [this] {
        if (job_) job_->cancel();
    });
    h->addWidget(what_);
    h->addWidget(bar_, 1);
    h->addWidget(eta_);
    h->addWidget(cancel_);
    hide();
}

void TaskBar::show_job(BackgroundJob* job) {
    // Without this, a late signal of the replaced job would move or hide the bar of the new one.
    // job_ is a QPointer, so it is null if that job was deleted.
    if (job_) disconnect(job_, nullptr, this, nullptr);
    job_ = job;
    what_->setText(job->title());
    bar_->setFormat(PERCENT);
    left_measured_ = false;
    bar_->setRange(0, STEPS);
    bar_->setValue(0);
    eta_->clear();
    cancel_->setEnabled(true);
    clock_.start();
    // Comes after the clock and left_measured_ are reset, because set_done uses both for its
    // guess.
    set_done(job->share());
    connect(job, &BackgroundJob::progressed, this, [this](double share) { set_done(share); });
    connect(job, &BackgroundJob::finished, this, &TaskBar::end);
    show();
}

void TaskBar::set_done(double share) {
    bar_->setFormat(PERCENT);
    if (share < 0) {
        // An empty range makes QProgressBar show its busy animation; the next known share restores
        // the real range below.
        bar_->setRange(0, 0);  // busy, length unknown
        return;
    }
    bar_->setRange(0, STEPS);
    bar_->setValue(static_cast<int>(std::clamp(share, 0.0, 1.0) * STEPS));
    if (!left_measured_) eta_->setText(QString::fromStdString(eta_text(elapsed(), share)));
}

void TaskBar::set_left(std::optional<double> seconds) {
    // Stays set until the next show_job, so progress no longer overwrites this text, even when it
    // is empty.
    left_measured_ = true;
    eta_->setText(seconds ? QString::fromStdString(left_text(*seconds)) : QString());
}

void TaskBar::set_waiting(const QString& text) {
    bar_->setFormat(text);
    eta_->clear();
}

double TaskBar::elapsed() const {
    return static_cast<double>(clock_.elapsed()) / 1000.0;
}

void TaskBar::end() {
    if (job_) disconnect(job_, nullptr, this, nullptr);
    job_ = nullptr;
    hide();
}

}  // namespace gui
