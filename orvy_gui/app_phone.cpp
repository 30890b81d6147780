// Phone transfer from the window: finding VLC on the phone and sending the
// rendered files to it. The work itself is the phone library's; this wires
// it to the fields, the log and the job queue.
#include <QPushButton>

#include "orvy_gui/app.h"
#include "orvy_gui/phone/phone.h"

namespace gui {

namespace {

phone::Say say_to(const WorkerLink& ui) {
    return [ui](const std::string& line) { ui.say(line); };
}

}  // namespace

void App::_find_phone() {
    say(std::string(phone::FIND_START_LINE));
    const auto known = phone::known_host(field("vlc_ip"));
    // The worker gets copies: it never reads the window's own members.
    start_worker([this, known, prefix = scan_prefix_, port = phone_port_](const WorkerLink& ui) {
        _find_worker(known, ui, prefix, port);
    });
}

void App::_find_worker(const std::optional<std::string>& known, const WorkerLink& ui,
                       const std::optional<std::string>& prefix, int port) {
    const auto host = phone::_find_worker(known, say_to(ui), prefix, port);
    if (!host) return;
    ui.post([this, host = *host] {
        set_field("vlc_ip", host);
        _save_config();
        say(phone::found_line(host));
        _refresh_steps();
    });
}

void App::_send() {
    std::vector<std::string> files;
    files.reserve(jobs.size());
    for (const auto& job : jobs)
        files.push_back(job.file);
    phone::SendStart start = phone::plan_send(field("vlc_ip"), field("outdir"), files);
    if (!start.refusal.empty()) {
        say(start.refusal);
        return;
    }
    start_worker([this, host = std::move(start.host), paths = std::move(start.paths),
                  gap = send_gap_](const WorkerLink& ui) { _send_worker(host, paths, ui, gap); });
}

void App::_send_worker(const std::string& host, const std::vector<std::filesystem::path>& paths,
                       const WorkerLink& ui, double gap) {
    if (phone::_send_worker(host, paths, say_to(ui), phone::sleep_seconds, gap))
        ui.post([this] { _send_finished(); });
}

void App::_send_finished() {
    _clear_jobs();
    say(std::string(phone::READY_LINE));
}

}  // namespace gui
