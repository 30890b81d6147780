// The job list kept across restarts: orvy_gui_queue.json beside the settings
// file, one JSON object with every job as the user asked for it (the
// panels' values as texts, the file's name, the seed of its random draws),
// its estimated length and what became of it (state, length and size of
// the file made, the reason of a failure). Written whole through a
// temporary file and a rename whenever the list changes; a file that cannot
// be read is kept aside like the settings file (read_kept_aside).
//
//   QueueRead got = read_queue(path, today_text());   // jobs, or the problem
//   save_queue(path, jobs);                           // false when not written
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_file.h"
#include "orvy_gui/jobs/job.h"

namespace gui {

inline constexpr std::string_view QUEUE_NAME = "orvy_gui_queue.json";

// One job of the list as it is kept.
struct SavedJob {
    Job asked;
    std::uint64_t seed = 0;  // the job's random draws (a generated lesson's cards)
    double estimate = 0;     // seconds
    JobState state = JobState::queued;
    double seconds = 0;        // when done
    std::uintmax_t bytes = 0;  // when done
    std::string reason;        // when failed, unanswered or upload_failed
};

// The jobs as the queue file's object. A job being rendered is kept as
// queued: a render does not outlive the window.
base::Json queue_json(const std::vector<SavedJob>& jobs);

// The jobs of a queue file's object; "" in `why` when it is one, else why
// not (a job that is not an object, a value of the wrong kind, an unknown
// state), and no jobs.
std::vector<SavedJob> jobs_from_json(const base::Json& object, std::string* why = nullptr);

struct QueueRead {
    std::vector<SavedJob> jobs;
    // Empty when read or missing; else what became of the file, for the log.
    std::string problem;
    // The unreadable file is still in place: nothing may be written there.
    bool keep_off = false;
};

// Reads the queue file at `path`: no jobs for a missing file; a file that
// cannot be read or is not a queue is renamed "{name}.broken-{today}" and
// gives no jobs and the problem. Never throws.
QueueRead read_queue(const std::filesystem::path& path, std::string_view today);

// Writes the jobs whole, making the folder when it is missing; false, with
// the file on disk unchanged, when it cannot be written. Never throws.
bool save_queue(const std::filesystem::path& path, const std::vector<SavedJob>& jobs);

}  // namespace gui
