/*
 * Renders a queue of jobs one after another and reports each in text lines. render_jobs() settles
 * the cover art and the output folder once, then builds each lesson from its job and place and
 * hands it to one renderer shared by the whole batch. A folder that cannot be made ends the call
 * with an exception, while a job that fails costs only its own line and the loop goes on.
 */
#include "orvy_gui/render.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

#include "base/errors.h"
#include "base/files.h"
#include "base/random.h"
#include "orvy_voice/lesson_data.h"
#include "orvy_voice/render_lesson.h"

namespace gui {

namespace fs = std::filesystem;

namespace {

// Missing art never stops a render: an unset path and a path that is not there both give nullopt,
// each with its own line.
std::optional<fs::path> cover_art(const std::string& artwork, const Say& say) {
    if (artwork.empty()) {
        say("no cover art set (Settings > Cover art)");
        return std::nullopt;
    }
    const fs::path path = base::path_from_utf8(artwork);
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        say("cover art not found, skipping: " + artwork);
        return std::nullopt;
    }
    say("cover art: " + base::display(path.filename()));
    return path;
}

// The line that reports a written file.
std::string done_line(const Job& job, const voice::RenderResult& result, bool art_in_use) {
    // nearbyint rounds a half to the even neighbour in the default rounding mode, so 90.5 seconds
    // shows as 90 and 91.5 as 92.
    std::string line = "  " + job.file + "  " +
                       std::to_string(static_cast<long long>(std::nearbyint(result.seconds))) +
                       "s  " + std::to_string(result.stats.cards) + " cards";
    // Without art in use neither mark is added, so "NO ART" means that art was found but not
    // embedded in this file.
    if (art_in_use) line += result.cover == voice::Cover::embedded ? "  +art" : "  NO ART";
    return line;
}

}  // namespace

int render_jobs(const RenderSnapshot& snap, const Say& say) {
    const std::optional<fs::path> art = cover_art(snap.artwork, say);
    const fs::path outdir = base::path_from_utf8(snap.outdir);
    {
        std::error_code ec;
        fs::create_directories(outdir, ec);
        if (ec)
            throw base::IOError("cannot create the output folder " + snap.outdir + ": " +
                                ec.message());
    }
    std::optional<voice::LessonRenderer> renderer;
    // Without lesson data the renderer stays empty and each job fails with its own message, ending
    // in "done: 0/3" for three jobs. The same test guards the use of `snap.data` further down.
    if (snap.data) renderer.emplace(snap.data);
    int done = 0;
    long long track = 0;
    for (const Job& job : snap.jobs) {
        // Counted before the attempt, so a failed job still uses up its number: if the first job
        // fails, the second is still track 2.
        ++track;
        try {
            say("rendering " + job.file + " ...");
            if (!renderer) throw base::RuntimeError("no lesson data loaded");
            const JobPlace place{outdir, art.value_or(fs::path()), snap.album_mode, track,
                                 base::make_rng()()};
            const voice::LessonJob lesson = lesson_job(job, *snap.data->index, place);
            voice::JobFiles files(lesson);
            // The render runs while this argument is evaluated, so the line appears and `done`
            // grows only after render_lesson() has returned without throwing.
            say(done_line(job, renderer->render_lesson(lesson, files), art.has_value()));
            ++done;
        } catch (const std::exception& e) {
            say("  FAILED " + job.file + ": " + e.what());
        } catch (...) {
            say("  FAILED " + job.file + ": unknown error");
        }
    }
    say("done: " + std::to_string(done) + "/" + std::to_string(snap.jobs.size()) +
        " rendered into " + snap.outdir);
    return done;
}

}  // namespace gui
