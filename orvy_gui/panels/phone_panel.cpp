/*
 * Lays out the phone panel and runs its two background tasks: the scan that looks for the phone
 * and the upload of the rendered files. Both do nothing when already running, give the worker
 * copies of what it needs and send changed() when they start and end. The scan brings its result
 * back as a posted step, while the upload returns a result that send_finished() matches to the
 * queue's rows by file name. Whether Send is enabled is worked out afresh in send_blocked() from
 * the running task, the queue and the address, so refresh_buttons() has to follow a change in any
 * of them.
 */
#include "orvy_gui/panels/phone_panel.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

#include "base/files.h"
#include "base/text.h"
#include "orvy_gui/jobs/job_queue.h"
#include "orvy_gui/jobs/tasks.h"
#include "orvy_gui/links.h"
#include "orvy_gui/panels/context.h"
#include "orvy_gui/panels/parts.h"
#include "orvy_gui/panels/settings_panel.h"
#include "orvy_gui/phone/phone.h"
#include "orvy_gui/widgets/desktop.h"
#include "orvy_gui/widgets/help.h"
#include "orvy_gui/widgets/qr.h"
#include "orvy_gui/widgets/styles.h"
#include "orvy_gui/widgets/task_bar.h"
#include "orvy_gui/widgets/widgets.h"

namespace gui {

namespace {

// A job whose file Send to VLC sends: rendered, and not on the phone yet.
bool sendable(JobState state) {
    return state == JobState::done || state == JobState::upload_failed;
}

phone::Say say_to(const JobLink& link) {
    // The link is captured by value, so the returned function does not depend on the caller's
    // reference.
    return [link](const std::string& line) { link.say(line); };
}

}  // namespace

PhonePanel::PhonePanel(Context& ctx, JobQueue& queue, const SettingsPanel& settings,
                       QObject* parent)
    : QObject(parent), ctx_(ctx), queue_(queue), settings_(settings) {
    box_ = panel("Transfer to Phone");
    auto* g = tight_grid(box_, 8);
    // The address and the buttons on the left, the coffee link at the bottom
    // under them; the panel's height comes from the QR block on the right.
    auto* left = new QFrame;
    auto* lg = tight_grid(left);
    // Row 2 stays empty and takes the spare height, which pushes the coffee link in row 3 to the
    // bottom.
    lg->setRowStretch(2, 1);
    lg->setColumnStretch(2, 1);
    lg->addLayout(
        with_margins(new QLabel("VLC IP"), QMargins(4, 2, 4, 2), Qt::AlignLeft | Qt::AlignVCenter),
        0, 0, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
    auto* ip = new QLineEdit;
    ip->setObjectName("vlc_ip");
    ip->setFixedWidth(chars_wide(ip, 18));
    address_ = ip;
    // Send to VLC waits for an address.
    connect(ip, &QLineEdit::textChanged, this, &PhonePanel::changed);
    lg->addLayout(with_margins(ip, QMargins(4, 2, 4, 2), Qt::AlignLeft | Qt::AlignVCenter), 0, 1, 1,
                  2, Qt::AlignLeft | Qt::AlignVCenter);

    auto* buttons = new QFrame;
    auto* h = new QHBoxLayout(buttons);
    h->setContentsMargins(4, 2, 4, 2);
    h->setSpacing(8);
    find_ = button("Find phone", [this] { find_phone(); });
    find_->setObjectName("b_find");
    set_look(find_, Look::step);
    set_help(find_, Help::find_phone);
    h->addWidget(find_);
    send_ = button("Send to VLC", [this] { send(); });
    send_->setObjectName("b_send");
    set_look(send_, Look::send);
    // Send stays off until refresh_buttons() finds nothing that blocks it.
    send_->setEnabled(false);
    set_help(send_, Help::send);
    h->addWidget(send_);
    h->addStretch(1);
    lg->addWidget(buttons, 1, 0, 1, 3, Qt::AlignLeft | Qt::AlignVCenter);

    auto* link = new LinkLabel("If you like this app, Buy me a coffee", [this] {
        run_guarded("handler", [this] { ctx_.desktop().open_url(std::string(COFFEE_URL)); });
    });
    link->setObjectName("coffee");
    link->setFont(ui_font(12, false, true));
    // This colour holds only until apply_palette() replaces the whole style sheet.
    link->setStyleSheet("QLabel { color: #14487a; }");
    set_help(link, Help::coffee);
    coffee_ = link;
    lg->addLayout(with_margins(link, QMargins(4, 0, 4, 2), Qt::AlignBottom | Qt::AlignLeft), 3, 0,
                  1, 3, Qt::AlignBottom | Qt::AlignLeft);
    g->addWidget(left, 0, 0);

    g->setColumnStretch(1, 1);
    g->addWidget(build_qr_block(), 0, 2, 1, 1, Qt::AlignRight | Qt::AlignVCenter);
    bar_ = new TaskBar("upload");
}

QWidget* PhonePanel::build_qr_block() {
    auto* block = new QFrame;
    block->setObjectName("qr_block");
    auto* g = tight_grid(block);
    auto* heading = new QLabel("Install VLC on phone");
    set_look(heading, Look::emphasis);
    set_help(heading, Help::qr);
    g->addLayout(with_margins(heading, QMargins(0, 0, 0, 4), Qt::AlignCenter), 0, 0, 1, 2,
                 Qt::AlignCenter);
    // The heading spans columns 0 and 1, so a third link would stand outside it.
    int col = 0;
    for (const auto& [name, url] : VLC_LINKS) {
        auto* cell = new QFrame;
        auto* v = new QVBoxLayout(cell);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        const QImage image = qr_image(url);
        // A null image means no QR code could be made, and a text takes its place. Both branches
        // give the label the same object name, so it can be found either way.
        if (!image.isNull()) {
            qr_images_.push_back(QPixmap::fromImage(image));
            auto* picture = new QLabel;
            picture->setObjectName(QString("qr_") + qs(name));
            picture->setPixmap(qr_images_.back());
            set_help(picture, Help::qr);
            v->addWidget(picture, 0, Qt::AlignHCenter);
            v->addWidget(new QLabel(qs(name)), 0, Qt::AlignHCenter);
        } else {
            auto* text = new QLabel(qs(name) + "\nInstall libqrencode\nto show a QR code");
            text->setObjectName(QString("qr_") + qs(name));
            text->setAlignment(Qt::AlignCenter);
            set_help(text, Help::qr);
            v->addWidget(text, 0, Qt::AlignHCenter);
            qr_missing_ = true;
        }
        g->addLayout(with_margins(cell, QMargins(10, 0, 10, 0), Qt::AlignCenter), 1, col++, 1, 1,
                     Qt::AlignCenter);
    }
    return block;
}

void PhonePanel::apply_palette(const Palette& p) {
    // The new sheet replaces the old one entirely, so it has to name both colours.
    coffee_->setStyleSheet(
        QString("QLabel { background-color: %1; color: %2; }").arg(p.bg, p.accent));
}

std::string PhonePanel::address() const {
    return address_->text().toStdString();
}

void PhonePanel::set_address(const std::string& address) {
    address_->setText(qs(address));
}

// ---- Find phone

void PhonePanel::find_phone() {
    if (ctx_.tasks().running(Task::scan)) return;
    ctx_.say(std::string(phone::FIND_START_LINE));
    const auto known = phone::known_host(address());
    // The worker gets copies: it never reads the window's own members.
    ctx_.tasks().start(
        Task::scan, "Finding the phone",
        [this, known, prefix = ctx_.options.scan_prefix,
         port = ctx_.options.phone_port](const JobLink& link) -> std::any {
            // The panel pointer is passed on only for the step that find_worker() posts. The found
            // address travels with that step, so the job itself returns an empty result.
            find_worker(this, known, link, prefix, port);
            return {};
        },
        [this](const BackgroundJob&) { emit changed(); });
    emit changed();
}

void PhonePanel::find_worker(PhonePanel* panel, const std::optional<std::string>& known,
                             const JobLink& link, const std::optional<std::string>& prefix,
                             int port) {
    const auto host = phone::find_worker(known, say_to(link), prefix, port, link.stop());
    // When no phone is found nothing is posted, and the address in the box stays as it is.
    if (!host) return;
    // The widgets are changed in a posted step and not from the worker. The host is copied into
    // it, because the worker's own variables may be gone when the step runs.
    link.post([panel, host = *host] {
        // The box is filled before the save, so a save that reads address() gets the new one.
        panel->set_address(host);
        if (panel->ctx_.save_settings) panel->ctx_.save_settings();
        panel->ctx_.say(phone::found_line(host));
        emit panel->changed();
    });
}

// ---- Send to VLC

void PhonePanel::send() {
    if (ctx_.tasks().running(Task::upload)) return;
    if (queue_.empty()) {
        ctx_.say("nothing to send: the job list is empty");
        return;
    }
    std::vector<std::string> files;
    for (const QueuedJob& row : queue_.rows())
        if (sendable(row.state)) files.push_back(row.asked.file);
    // plan_send() answers with either a refusal to show or the host and paths to use, so the
    // refusal is checked before anything else is read.
    phone::SendStart start = phone::plan_send(address(), settings_.output().outdir, files);
    if (!start.refusal.empty()) {
        ctx_.say(start.refusal);
        return;
    }
    // The count is taken before the call below, which moves the paths into the worker. Arguments
    // are evaluated in no fixed order, so reading the size there could come after the move.
    const size_t count = start.paths.size();
    // The bar counts the bytes of all the files together.
    uintmax_t total = 0;
    std::map<std::string, uintmax_t> ahead;  // bytes of the files ahead of each one
    for (const auto& path : start.paths) {
        std::error_code ec;
        // The key has to be spelled as the upload reports the name, or the lookup in the worker
        // misses. For files of 100, 300 and 600 bytes the entries are 0, 100 and 400, and the
        // total ends at 1000.
        ahead[base::display(path.filename())] = total;
        const uintmax_t size = std::filesystem::file_size(path, ec);
        // On an error file_size() returns the largest value of its type, which would wrap the sum,
        // so such a file counts as 0 bytes.
        total += ec ? 0 : size;
    }
    BackgroundJob* job = ctx_.tasks().start(
        Task::upload, QString("Sending %1 file(s)").arg(count),
        [host = std::move(start.host), paths = std::move(start.paths), gap = ctx_.options.send_gap,
         stall = ctx_.options.upload_stall, bar = bar_, ahead = std::move(ahead),
         total](const JobLink& link) -> std::any {
            phone::UploadOptions options;
            options.stall = stall;
            options.stop = link.stop();
            // Starting at -1 puts even a share of 0 a full step away, so the first report is
            // always sent.
            double shown = -1;
            options.waiting = [&link, bar](const std::string&) {
                // The worker only carries the bar's pointer along; the bar itself is touched in
                // the posted step.
                link.post([bar] { bar->set_waiting(QString::fromUtf8(phone::WAITING.data())); });
            };
            options.bytes = [&](const std::string& name, uintmax_t sent, uintmax_t) {
                const auto it = ahead.find(name);
                // With files of 100, 300 and 600 bytes, 150 bytes sent of the second give (100 +
                // 150) / 1000 = 0.25. When every size is 0 the share is 1, which avoids a division
                // by zero, and a name not in the map counts as having nothing ahead of it.
                const double share =
                    total == 0 ? 1.0
                               : static_cast<double>((it == ahead.end() ? 0 : it->second) + sent) /
                                     static_cast<double>(total);
                // A step of a thousandth is all the bar can show.
                if (share - shown < 0.001 && share < 1) return;
                // Only a share that is sent moves the mark, so small steps add up: after 0.2500,
                // the shares 0.2504 and 0.2508 are dropped and 0.2512 goes out. A lower share is
                // dropped too, so the bar does not step back, while a share of 1 always passes.
                shown = share;
                link.progress(share);
            };
            return phone::send_worker(host, paths, say_to(link), phone::sleep_seconds, gap,
                                      options);
        },
        [this](const BackgroundJob& ended) {
            send_finished(ended.result_as<phone::UploadResult>());
        });
    // Without a job the bar is left alone and no change is announced.
    if (!job) return;
    bar_->show_job(job);
    emit changed();
}

void PhonePanel::send_finished(const phone::UploadResult& result) {
    // The jobs whose files went up leave the queue; the others, failed ones
    // included, stay for another try. A file whose reply is missing stays,
    // marked, and is not sent again: the phone most likely has it.
    const auto mark = [this](const std::string& name, auto&& change) {
        // The result knows files by name only, so the first sendable row with that file is taken.
        // A name without such a row, as when the job was removed meanwhile, changes nothing. The
        // loop ends right after the change, since change() alters the queue being walked.
        for (const QueuedJob& row : queue_.rows()) {
            if (row.asked.file == name && sendable(row.state)) {
                change(row.id);
                break;
            }
        }
    };
    for (const std::string& name : result.sent)
        mark(name, [this](int id) { queue_.set_state(id, JobState::sent); });
    for (const std::string& name : result.unanswered)
        mark(name, [this](int id) {
            queue_.set_failed(id,
                              "The phone took the whole file but did not reply: look in VLC on "
                              "the phone before sending it again.",
                              JobState::unanswered);
        });
    for (const auto& [name, reason] : result.failures)
        mark(name,
             [this, reason](int id) { queue_.set_failed(id, reason, JobState::upload_failed); });
    // Rows marked as sent are removed before changed() goes out, so listeners see the shortened
    // list.
    queue_.remove_sent();
    emit changed();
    if (result.all_sent()) ctx_.say(std::string(phone::READY_LINE));
}

// Returns the reason Send is greyed out, or an empty text when it may be pressed. The checks
// follow the order in which the user has to act: with unrendered jobs and no address, the advice
// is to render first.
std::string PhonePanel::send_blocked() const {
    if (ctx_.tasks().running(Task::upload)) return "Sending now; wait for it to finish.";
    // With an empty list Send says so in the log.
    if (queue_.empty()) return "";
    if (!std::any_of(queue_.rows().begin(), queue_.rows().end(),
                     [](const QueuedJob& row) { return sendable(row.state); }))
        return "Nothing rendered yet: press Render all first.";
    if (base::trim(address()).empty())
        return "No phone address yet: press Find phone, or type the address VLC shows.";
    return "";
}

void PhonePanel::refresh_buttons() {
    find_->setEnabled(!ctx_.tasks().running(Task::scan));
    const std::string blocked = send_blocked();
    send_->setEnabled(blocked.empty());
    // The reason is passed on every call, so an earlier one does not linger once Send is free
    // again.
    set_help(send_, Help::send, qs(blocked));
}

}  // namespace gui
