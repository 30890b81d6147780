// The job queue, batch rendering and the next-step highlighting.
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

#include "base/text.h"
#include "orvy_gui/app.h"
#include "orvy_gui/file_name.h"
#include "orvy_gui/render.h"
#include "orvy_gui/steps.h"

namespace gui {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

std::string App::_fname() const {
    return lesson_file_name(field("cls"), field("lesson"), field("preset"));
}

void App::_add_job() {
    if (!data || field("lesson").empty()) {
        say("pick a lesson first");
        return;
    }
    Job job{
        .who = field("who"),
        .cls = field("cls"),
        .group = field("group"),
        .lesson = field("lesson"),
        .preset = field("preset"),
        .letters = field("letters"),
        .voice = voice_path().value_or(""),
        .mins = field("mins"),
        .wpm = field("wpm"),
        .fwpm = field("fwpm"),
        .freq = field("freq"),
        .delay_before = field("delay_before"),
        .delay_after = field("delay_after"),
        .cw_gain = field("cw_gain"),
        .voice_gain = field("voice_gain"),
        .voice_rate = field("voice_rate"),
        .bitrate = field("bitrate"),
        .file = _fname(),
    };
    new QTreeWidgetItem(tree, QStringList{qs(job.cls + " " + job.group + " / " + job.lesson),
                                          qs(job.preset), qs(job.letters), qs(job.mins),
                                          qs(job.wpm + "/" + job.fwpm), qs(job.file)});
    jobs.push_back(std::move(job));
    _rendered = false;
    _refresh_steps();
}

void App::_remove_job() {
    const auto selected = tree->selectedItems();
    // One at a time, each at its position as it is now, so rows and jobs stay paired.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        const int row = tree->indexOfTopLevelItem(*it);
        if (row < 0 || row >= static_cast<int>(jobs.size())) continue;
        delete *it;
        jobs.erase(jobs.begin() + row);
    }
    _rendered = false;
    _refresh_steps();
}

void App::_clear_jobs() {
    tree->clear();
    jobs.clear();
    _rendered = false;
    _refresh_steps();
}

// ---- Rendering

void App::_render_all() {
    if (jobs.empty()) {
        say("queue is empty");
        return;
    }
    if (_rendering) {
        say("a render is already running; wait for it to finish");
        return;
    }
    _save_config();
    RenderSnapshot snapshot{field("outdir"), field("artwork"), field("album_mode"), jobs, data};
    _rendering = true;
    start_worker([this, snapshot = std::move(snapshot)](const WorkerLink& ui) {
        _render_worker(snapshot, ui);
    });
}

void App::_render_worker(const RenderSnapshot& snapshot, const WorkerLink& ui) {
    int done = 0;
    try {
        done = render_jobs(snapshot, [&ui](const std::string& line) { ui.say(line); });
    } catch (const std::exception& e) {
        // The output folder could not be made: nothing was rendered.
        ui.say(e.what());
    }
    ui.post([this] { _rendering = false; });
    if (done > 0) {
        ui.post([this] { _render_finished(); });
        ui.post([this] { b_send->setEnabled(true); });
    }
}

void App::_render_finished() {
    _rendered = true;
    _refresh_steps();
    if (base::trim(field("vlc_ip")).empty())
        say("next: press Find phone, with VLC open on the handset");
}

// ---- Next-step highlighting

void App::_refresh_steps() {
    _lit(next_steps(_rendered, field("vlc_ip"), !jobs.empty(), field("lesson")));
}

void App::_lit(const std::vector<std::string>& names) {
    for (QPushButton* button : {b_add, b_render, b_find, b_send}) {
        if (!button) continue;
        const bool lit = std::find(names.begin(), names.end(),
                                   button->objectName().toStdString()) != names.end();
        set_style(button, lit ? "Go.TButton" : "Idle.TButton");
    }
}

}  // namespace gui
