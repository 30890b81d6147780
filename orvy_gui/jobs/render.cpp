/*
 * Renders a snapshot's jobs on several threads and reports them as if they had run in turn.
 * render_jobs settles the cover art and the folder on the calling thread; then each worker draws
 * job numbers from a shared counter and renders with a LessonRenderer of its own. While workers
 * run, every report goes through one Reporter, whose mutex keeps the callbacks from overlapping.
 * Each number drawn must be closed with Reporter::end, or the lines of the jobs after it stay held
 * back.
 */
#include "orvy_gui/jobs/render.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "base/errors.h"
#include "base/files.h"
#include "base/tool.h"
#include "orvy_gui/jobs/job.h"
#include "orvy_voice/lesson_data.h"
#include "orvy_voice/render_lesson.h"

namespace gui {

namespace fs = std::filesystem;

namespace {

using Say = std::function<void(const std::string& line)>;

// The cover art of every job: none when none is set or nothing is at its
// path (a render goes on without it), with the line that says which.
std::optional<fs::path> cover_art(const std::string& artwork, const Say& say) {
    if (artwork.empty()) {
        say("no cover art set (Settings > Cover art)");
        return std::nullopt;
    }
    const fs::path path = base::path_from_utf8(artwork);
    std::error_code ec;
    // With an error code given, a path that cannot be examined does not throw; it counts as not
    // found.
    if (!fs::exists(path, ec)) {
        say("cover art not found, skipping: " + artwork);
        return std::nullopt;
    }
    say("cover art: " + base::display(path.filename()));
    return path;
}

// The line that reports a written file.
std::string done_line(const std::string& file, const voice::RenderResult& result, bool art_in_use) {
    // A render of 61.6 seconds with 40 cards reads "62s  40 cards" after the file name.
    std::string line = "  " + file + "  " +
                       std::to_string(static_cast<long long>(std::nearbyint(result.seconds))) +
                       "s  " + std::to_string(result.stats.cards) + " cards";
    // Art that was never set or not found adds no mark; "NO ART" means there was a picture but the
    // result does not report it embedded.
    if (art_in_use) line += result.cover == voice::Cover::embedded ? "  +art" : "  NO ART";
    return line;
}

// A job's share done: laying out its cards (where the voice speaks) is the
// first tenth, writing its audio the rest.
double job_share(const voice::RenderProgress& p) {
    // With 30 of 120 seconds written the share is 0.1 + 0.9 * 0.25 = 0.325; before that, 5 of 20
    // cards laid out give 0.025. The cap holds the share at 1 if more is written than the total
    // foretold.
    if (p.seconds_total > 0) return 0.1 + 0.9 * std::min(1.0, p.seconds / p.seconds_total);
    if (p.cards_total > 0)
        return 0.1 * static_cast<double>(p.cards) / static_cast<double>(p.cards_total);
    return 0;
}

// The events of the workers, one at a time; and each job's lines held back
// until every job before it in the queue has said all of its own, so that
// the log reads as if the jobs had run one after another.
class Reporter {
  public:
    Reporter(const RenderEvents& events, const std::vector<RenderItem>& jobs)
        : events_(events),
          lines_(jobs.size()),
          ended_(jobs.size(), false),
          shares_(jobs.size(), 0.0) {
        // The floor of 1 keeps the divisor in progress() above zero. Estimates of 0 and 3 weigh 1
        // and 3, so the second job half done makes 1.5 / 4 = 0.375 overall.
        for (const auto& job : jobs)
            weights_.push_back(std::max(job.estimate, 1.0));
        for (double w : weights_)
            total_weight_ += w;
    }

    void say(size_t job, std::string line) {
        std::lock_guard lock(mutex_);
        // Only the first job that has not ended speaks at once.
        if (job == head_) {
            emit(line);
        } else {
            lines_[job].push_back(std::move(line));
        }
    }

    // The job has said everything: the jobs after it that are waiting speak.
    void end(size_t job) {
        std::lock_guard lock(mutex_);
        ended_[job] = true;
        // If job 1 ends before job 0, nothing moves yet. When job 0 ends, job 1's lines come out,
        // then whatever job 2 has said so far, and job 2 speaks directly from there on.
        while (head_ < ended_.size() && ended_[head_]) {
            ++head_;
            if (head_ < lines_.size()) {
                for (const auto& line : lines_[head_])
                    emit(line);
                lines_[head_].clear();
            }
        }
    }

    void progress(size_t job, int id, double share) {
        std::lock_guard lock(mutex_);
        shares_[job] = share;
        double done = 0;
        for (size_t i = 0; i < shares_.size(); ++i)
            done += shares_[i] * weights_[i];
        if (events_.progress) events_.progress(id, share, done / total_weight_);
    }

    // Events are not held back as lines are, so a job's done may arrive before its lines. The
    // callback runs under the mutex: a slow one makes the other workers wait when they report.
    template <class Event, class... Args>
    void call(const Event& event, Args&&... args) {
        std::lock_guard lock(mutex_);
        if (event) event(std::forward<Args>(args)...);
    }

  private:
    void emit(const std::string& line) {
        if (events_.say) events_.say(line);
    }

    // Kept by reference: the caller's events must outlive the Reporter.
    const RenderEvents& events_;
    std::mutex mutex_;
    std::vector<std::vector<std::string>> lines_;
    std::vector<bool> ended_;
    std::vector<double> shares_, weights_;
    double total_weight_ = 0;
    // The first job that has not ended; equal to the number of jobs once all have.
    size_t head_ = 0;
};

}  // namespace

int render_jobs(const RenderSnapshot& snap, const RenderEvents& events, std::stop_token stop) {
    const Say say = [&](const std::string& line) {
        if (events.say) events.say(line);
    };
    const std::optional<fs::path> art = cover_art(snap.artwork, say);
    const fs::path outdir = base::path_from_utf8(snap.outdir);
    {
        std::error_code ec;
        // A folder that already exists is no error here.
        fs::create_directories(outdir, ec);
        if (ec)
            throw base::IOError("cannot create the output folder " + snap.outdir + ": " +
                                ec.message());
    }
    Reporter report(events, snap.jobs);
    std::atomic<size_t> next{0};
    std::atomic<int> done{0};
    const auto worker = [&] {
        // Made once per worker and reused for each job it draws; without lesson data it stays
        // empty.
        std::optional<voice::LessonRenderer> renderer;
        if (snap.data) renderer.emplace(snap.data);
        // The atomic increment gives each job to exactly one worker; a number past the end sends
        // the worker home.
        for (size_t i; (i = next++) < snap.jobs.size();) {
            const RenderItem& item = snap.jobs[i];
            // After a stop the remaining numbers are still drawn and closed, but these jobs get no
            // line and no event.
            if (stop.stop_requested()) {
                report.end(i);
                continue;
            }
            try {
                report.say(i, "rendering " + item.file + " ...");
                // Thrown inside the try, so missing data becomes a failure of each job and not of
                // the whole call.
                if (!renderer) throw base::RuntimeError("no lesson data loaded");
                // A copy, because the snapshot is const and place_job fills in the job's place.
                voice::LessonJob lesson = item.lesson;
                place_job(lesson, item.file,
                          JobPlace{outdir, art.value_or(fs::path()), snap.album_mode,
                                   static_cast<long long>(i) + 1});
                voice::JobFiles files(lesson);
                const voice::RenderResult result = renderer->render_lesson(
                    lesson, files,
                    [&](const voice::RenderProgress& p) {
                        report.progress(i, item.id, job_share(p));
                    },
                    stop);
                report.say(i, done_line(item.file, result, art.has_value()));
                report.call(events.done, item.id, result.seconds, result.bytes);
                ++done;
            } catch (const base::Cancelled&) {
                report.say(i, "  cancelled " + item.file);
                report.call(events.cancelled, item.id);
            } catch (const std::exception& e) {
                const std::string message = base::failure_message(e);
                report.say(i, "  FAILED " + item.file + ": " + message);
                report.call(events.failed, item.id, message);
            } catch (...) {
                // Anything left must be caught too: an exception leaving a pool thread would
                // terminate the program.
                report.say(i, "  FAILED " + item.file + ": unknown error");
                report.call(events.failed, item.id, std::string("unknown error"));
            }
            report.end(i);
        }
    };
    {
        // Four workers for two jobs make 2 threads; a worker count of 0, or an empty list, still
        // makes 1.
        const size_t threads = std::clamp<size_t>(static_cast<size_t>(std::max(1, snap.workers)), 1,
                                                  std::max<size_t>(1, snap.jobs.size()));
        // Declared after the state they use: joined before it goes.
        std::vector<std::jthread> pool;
        // Counts from 1 because the calling thread works as well. The pool joins at the end of
        // this block, so the tally below is final.
        for (size_t t = 1; t < threads; ++t)
            pool.emplace_back(worker);
        worker();
    }
    const std::string tally = std::to_string(done.load()) + "/" + std::to_string(snap.jobs.size()) +
                              " rendered into " + snap.outdir;
    // A stop that arrives after the last job has finished still reads "cancelled", with a full
    // count.
    say((stop.stop_requested() ? "cancelled: " : "done: ") + tally);
    return done;
}

}  // namespace gui
