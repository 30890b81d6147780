#include "orvy_gui/jobs/tasks.h"

namespace gui {

BackgroundJob* Tasks::start(Task kind, QString title, BackgroundJob::Body body,
                            std::function<void(const BackgroundJob& job)> ended) {
    BackgroundJob*& slot = jobs_[index(kind)];
    if (slot && slot->running()) return nullptr;
    // The last job of this kind has ended; it goes once its own handlers are done.
    if (slot) slot->deleteLater();
    slot = new BackgroundJob(std::move(title), std::move(body), &holder_);
    BackgroundJob* job = slot;
    QObject::connect(job, &BackgroundJob::said, job, [this](const QString& line) {
        if (say_) say_(line.toStdString());
    });
    if (ended)
        QObject::connect(job, &BackgroundJob::finished, job,
                         [job, ended] { run_guarded("handler", [&] { ended(*job); }); });
    return job;
}

bool Tasks::running(Task kind) const {
    const BackgroundJob* job = jobs_[index(kind)];
    return job && job->running();
}

void Tasks::cancel(Task kind) {
    if (BackgroundJob* job = jobs_[index(kind)]) job->cancel();
}

void Tasks::stop_all() {
    for (BackgroundJob* job : jobs_)
        if (job) job->cancel();
    for (BackgroundJob* job : jobs_)
        if (job) job->wait();
}

Tasks::~Tasks() {
    stop_all();
    // The jobs go with holder_; each waits for its body, which has ended.
}

}  // namespace gui
