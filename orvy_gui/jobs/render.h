// Batch rendering of the job queue, without widgets: the window takes a
// snapshot on its UI thread and runs render_jobs() on a worker thread, which
// renders the jobs through the pipeline the orvy_voice tool uses
// (voice::LessonRenderer::render_lesson), up to `workers` at once, and
// reports every step through RenderEvents.
//
//   RenderSnapshot snap{outdir, artwork, album_mode, items, data, workers};
//   int done = render_jobs(snap, events, stop);  // "rendering ...", "  FAILED ...", "done: 2/3
//   ..."
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "orvy_voice/lesson_job.h"

namespace voice {
class LessonData;
}

namespace gui {

// One job of a render: the checked job (its place is filled in by the render),
// its output file's name and its estimated length.
struct RenderItem {
    int id = 0;
    std::string file;
    voice::LessonJob lesson{voice::WINDOW_DEFAULTS};
    double estimate = 0;  // seconds; weighs the job in the overall progress
};

// What a render works from, taken when Render all is pressed. The lesson
// data is shared with the window and only read here, so reloading the data
// or changing the queue during a render does not touch the render.
struct RenderSnapshot {
    std::string outdir;      // the Output folder field
    std::string artwork;     // the Cover art field
    std::string album_mode;  // "class", "content" or "drill"
    std::vector<RenderItem> jobs;
    std::shared_ptr<const voice::LessonData> data;  // null when none is loaded
    int workers = 1;                                // jobs rendered at once
};

// What a render reports, each from one of its threads (never two at once).
struct RenderEvents {
    // A line for the log. Each job's lines come together and the jobs' in
    // queue order, whatever order the workers finish in.
    std::function<void(const std::string& line)> say;
    // A job's share done, 0 to 1, and the whole render's.
    std::function<void(int id, double job, double overall)> progress;
    std::function<void(int id, double seconds, uintmax_t bytes)> done;
    std::function<void(int id, const std::string& reason)> failed;
    // The job was stopped mid-render; nothing of it stays on disk.
    std::function<void(int id)> cancelled;
};

// Renders each job of the snapshot into a tagged MP3 file in the output
// folder (created with its parents), each from a random generator of its own,
// on up to snapshot.workers threads at once, reporting through `events`:
//   the cover art line; per job "rendering {file} ..." and then
//   "  {file}  {seconds}s  {cards} cards" with "  +art" or "  NO ART" when
//   art was asked for, or "  FAILED {file}: {message}" (the next job goes
//   on); finally "done: {done}/{total} rendered into {outdir}".
// Once `stop` is requested, the jobs being rendered end within about a
// second, leaving no file, and no more start; the last line is then
// "cancelled: {done}/{total} rendered into {outdir}".
// A voice model is loaded once per worker for each model and voice rate.
// Returns the number of files written. IOError, before any job and without
// a line, when the output folder cannot be created.
int render_jobs(const RenderSnapshot& snapshot, const RenderEvents& events,
                std::stop_token stop = {});

}  // namespace gui
