// Batch rendering of the job queue, without widgets: the window takes a
// snapshot on its UI thread and runs render_jobs() on a worker thread, which
// renders each job through the pipeline the orvy_voice tool uses
// (voice::LessonRenderer) and reports every step as a line of text.
//
//   RenderSnapshot snap{outdir, artwork, album_mode, jobs, data};
//   int done = render_jobs(snap, say);   // "rendering ...", "  FAILED ...", "done: 2/3 ..."
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orvy_gui/job.h"

namespace voice {
class LessonData;
}

namespace gui {

// What a render works from, taken when Render all is pressed. The lesson
// data is shared with the window and only read here, so reloading the data
// or changing the queue during a render does not touch the render.
struct RenderSnapshot {
    std::string outdir;      // the Output folder field
    std::string artwork;     // the Cover art field
    std::string album_mode;  // "class", "content" or "drill"
    std::vector<Job> jobs;
    std::shared_ptr<const voice::LessonData> data;  // null when none is loaded
};

using Say = std::function<void(const std::string& line)>;

// Renders each job of the snapshot into a tagged MP3 file in the output
// folder (created with its parents), each from a random generator of its own,
// reporting through `say`:
//   the cover art line; per job "rendering {file} ..." and then
//   "  {file}  {seconds}s  {cards} cards" with "  +art" or "  NO ART" when
//   art was asked for, or "  FAILED {file}: {message}" (the next job goes
//   on); finally "done: {done}/{total} rendered into {outdir}".
// A voice model is loaded once per render for each model and voice rate.
// Returns the number of files written. IOError, before any job and without
// a line, when the output folder cannot be created.
int render_jobs(const RenderSnapshot& snapshot, const Say& say);

}  // namespace gui
