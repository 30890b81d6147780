// Phone transfer from the window: finding VLC on the phone and sending the
// rendered files to it. The work itself is the phone library's; this wires
// it to the fields, the log and the job queue.
#include <QPushButton>
#include <filesystem>
#include <map>
#include <system_error>

#include "base/errors.h"
#include "base/files.h"

#include "orvy_gui/app.h"
#include "orvy_gui/job_queue.h"
#include "orvy_gui/phone/phone.h"
#include "orvy_gui/task_bar.h"

namespace gui {

namespace {

phone::Say say_to(const WorkerLink& ui) {
    return [ui](const std::string& line) { ui.say(line); };
}

}  // namespace

void App::_find_phone() {
    if (tasks->running(Task::scan)) return;
    say(std::string(phone::FIND_START_LINE));
    const auto known = phone::known_host(field("vlc_ip"));
    // The worker gets copies: it never reads the window's own members.
    tasks->start(
        Task::scan,
        [this, known, prefix = scan_prefix_, port = phone_port_](
            std::stop_token, const WorkerLink& ui) { _find_worker(this, known, ui, prefix, port); },
        [this] { _refresh_steps(); });
    _refresh_steps();
}

void App::_find_worker(App* app, const std::optional<std::string>& known, const WorkerLink& ui,
                       const std::optional<std::string>& prefix, int port) {
    const auto host = phone::_find_worker(known, say_to(ui), prefix, port);
    if (!host) return;
    ui.post([app, host = *host] {
        app->set_field("vlc_ip", host);
        app->_save_config();
        app->say(phone::found_line(host));
        app->_refresh_steps();
    });
}

void App::_send() {
    if (tasks->running(Task::upload)) return;
    std::vector<std::string> files;
    for (const QueuedJob& row : queue->rows())
        if (row.state == JobState::done) files.push_back(row.asked.file);
    phone::SendStart start = phone::plan_send(field("vlc_ip"), field("outdir"), files);
    if (!start.refusal.empty()) {
        say(start.refusal);
        return;
    }
    auto result = std::make_shared<phone::UploadResult>();
    const size_t count = start.paths.size();
    // The bar counts the bytes of all the files together.
    uintmax_t total = 0;
    std::vector<uintmax_t> before;  // bytes of the files ahead of each one
    for (const auto& path : start.paths) {
        std::error_code ec;
        before.push_back(total);
        const uintmax_t size = std::filesystem::file_size(path, ec);
        total += ec ? 0 : size;
    }
    std::map<std::string, uintmax_t> ahead;
    for (size_t i = 0; i < start.paths.size(); ++i)
        ahead[base::display(start.paths[i].filename())] = before[i];
    tasks->start(
        Task::upload,
        [host = std::move(start.host), paths = std::move(start.paths), gap = send_gap_,
         stall = upload_stall_, bar = upload_bar, ahead = std::move(ahead), total,
         result](std::stop_token stop, const WorkerLink& ui) {
            phone::UploadOptions options;
            options.stall = stall;
            options.stop = stop;
            double shown = -1;
            options.bytes = [&](const std::string& name, uintmax_t sent, uintmax_t) {
                const auto it = ahead.find(name);
                const double share =
                    total == 0 ? 1.0
                               : static_cast<double>((it == ahead.end() ? 0 : it->second) + sent) /
                                     static_cast<double>(total);
                // A step of a thousandth is all the bar can show.
                if (share - shown < 0.001 && share < 1) return;
                shown = share;
                ui.post([bar, share] { bar->set_done(share); });
            };
            *result =
                phone::_send_worker(host, paths, say_to(ui), phone::sleep_seconds, gap, options);
        },
        [this, result] {
            upload_bar->end();
            _send_finished(result->sent, result->all_sent());
        });
    upload_bar->begin(QString("Sending %1 file(s)").arg(count));
    _refresh_steps();
}

void App::_send_finished(const std::vector<std::string>& sent, bool all_sent) {
    // The jobs whose files went up leave the queue; the others, failed ones
    // included, stay for another try.
    for (const std::string& name : sent) {
        for (const QueuedJob& row : queue->rows()) {
            if (row.asked.file == name && row.state == JobState::done) {
                queue->set_state(row.id, JobState::sent);
                break;
            }
        }
    }
    queue->remove_sent();
    _refresh_steps();
    if (all_sent) say(std::string(phone::READY_LINE));
}

}  // namespace gui
