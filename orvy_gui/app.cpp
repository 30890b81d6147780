// App: building the panels, wiring them, the palette, the settings file and
// the next-step highlighting.
#include "orvy_gui/app.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "base/text.h"
#include "orvy_gui/jobs/job_queue.h"
#include "orvy_gui/jobs/tasks.h"
#include "orvy_gui/jobs/threads.h"
#include "orvy_gui/panels/activity_log.h"
#include "orvy_gui/panels/lesson_data_panel.h"
#include "orvy_gui/panels/lesson_picker.h"
#include "orvy_gui/panels/phone_panel.h"
#include "orvy_gui/panels/preview_panel.h"
#include "orvy_gui/panels/queue_panel.h"
#include "orvy_gui/panels/render_panel.h"
#include "orvy_gui/panels/settings_panel.h"
#include "orvy_gui/panels/startup_panel.h"
#include "orvy_gui/panels/steps.h"
#include "orvy_gui/settings/settings_file.h"
#include "orvy_gui/widgets/desktop.h"
#include "orvy_gui/widgets/styles.h"
#include "orvy_gui/widgets/task_bar.h"
#include "orvy_gui/widgets/widgets.h"

namespace gui {

namespace {

constexpr int STARTUP_DELAY_MS = 200;

}  // namespace

App::App(QWidget* root, Options options)
    : QFrame(root), ctx_(std::make_unique<Context>(this, root, std::move(options))) {
    setObjectName("app");
    ctx_->save_settings = [this] { save_settings(); };
    // An error that escapes a handler or a worker becomes a line of the log.
    set_error_sink([ctx = ctx_.get()](const std::string& line) { ctx->say(line); });
    // The panel fills the top-level window's single grid cell, which takes all extra space.
    auto* outer = qobject_cast<QGridLayout*>(root->layout());
    if (!outer) {
        outer = new QGridLayout(root);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
    }
    outer->addWidget(this, 0, 0);
    outer->setRowStretch(0, 1);
    outer->setColumnStretch(0, 1);

    use_fusion();
    apply_theme(ctx_->stored().theme);
    build(tight_grid(this, 8));
    restore();
    // After the build, so that the values it sets do not count as the user's edits.
    settings_->watch_edits();
    wire();
    refresh_buttons();
    // Again, now that the coffee link and the log pane exist.
    apply_theme(theme_name_);
    report_config_problem();
    ctx_->after(STARTUP_DELAY_MS, [this] { startup_->start(); });
}

App::~App() {
    set_error_sink({});
    ctx_->log_sink = {};
}

void App::build(QGridLayout* main) {
    log_ = new ActivityLog(*ctx_, this);
    lesson_data_ = new LessonDataPanel(*ctx_, this);
    startup_ = new StartupPanel(*ctx_, *lesson_data_, this);
    picker_ = new LessonPicker(*ctx_, this);
    settings_ = new SettingsPanel(*ctx_, this);
    queue_ = new QueuePanel(*ctx_, *picker_, *settings_, this);
    render_ = new RenderPanel(*ctx_, *queue_->queue(), *picker_, *settings_, this);
    queue_->place_actions({render_->button(), render_->open_button()});
    phone_ = new PhonePanel(*ctx_, *queue_->queue(), *settings_, this);
    preview_ = new PreviewPanel(*ctx_, *picker_, *settings_, *queue_, this);

    startup_->place_beside_title(lesson_data_->row());
    main->addLayout(with_margins(startup_->header(), QMargins(0, 0, 0, 6), Qt::AlignVCenter), 0, 0,
                    1, 1, Qt::AlignVCenter);

    // The lesson, its settings and its preview: whole where the window has
    // room, scrolling where it is too low, so that no row of them is squashed.
    auto* upper = new QFrame;
    upper->setObjectName("upper");
    auto* u = tight_grid(upper);
    u->setColumnStretch(1, 1);
    u->addLayout(with_margins(picker_->box(), QMargins(0, 0, 0, 4), Qt::AlignVCenter), 0, 0, 1, 2,
                 Qt::AlignVCenter);
    u->addWidget(settings_->box(), 1, 0);
    u->addLayout(with_margins(preview_->box(), QMargins(6, 0, 0, 0)), 1, 1, 1, 1);
    auto* area = new ScrollPart(upper);
    area->setObjectName("settings_area");
    main->addLayout(with_margins(area, QMargins(0, 0, 0, 6)), 1, 0, 1, 1);

    main->addLayout(with_margins(queue_->box(), QMargins(0, 0, 0, 6)), 2, 0, 1, 1);
    // The progress of the work that can be cancelled, each with its Cancel.
    auto* bars = new QFrame;
    bars->setObjectName("tasks");
    auto* v = new QVBoxLayout(bars);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    for (TaskBar* bar : {render_->bar(), lesson_data_->bar(), startup_->voice_bar(), phone_->bar()})
        v->addWidget(bar);
    main->addWidget(bars, 3, 0, 1, 1, Qt::AlignVCenter);
    // The log beside the phone, in a row of their own: sharing the window's
    // columns with the rows above would widen the window's minimum.
    auto* bottom = new QFrame;
    bottom->setObjectName("bottom");
    auto* b = tight_grid(bottom);
    b->setColumnStretch(0, 1);
    b->addLayout(with_margins(log_->view(), QMargins(0, 0, 6, 0)), 0, 0, 1, 1);
    b->addWidget(phone_->box(), 0, 1);
    main->addWidget(bottom, 4, 0);

    // A larger window's extra height goes to the job list and the log; the
    // upper part keeps its own.
    main->setColumnStretch(0, 1);
    main->setRowStretch(2, 3);
    main->setRowStretch(4, 2);
}

void App::wire() {
    const auto guarded = [](auto fn) { return [fn] { run_guarded("handler", fn); }; };
    connect(startup_, &StartupPanel::data_found, this, [this](const std::string& wordlists) {
        run_guarded("handler", [&] {
            lesson_data_->set_path(wordlists);
            load_data();
        });
    });
    connect(startup_, &StartupPanel::install_wanted, this,
            guarded([this] { lesson_data_->start_install(); }));
    connect(startup_, &StartupPanel::voice_installed, this,
            guarded([this] { settings_->scan_voices(); }));
    connect(lesson_data_, &LessonDataPanel::chosen, this, guarded([this] { load_data(); }));
    connect(lesson_data_, &LessonDataPanel::installed, this,
            guarded([this] { startup_->after_install(); }));
    connect(settings_, &SettingsPanel::theme_chosen, this, [this] {
        const std::string name = settings_->theme();
        apply_theme(name);
        ctx_->cfg["theme"] = name;
    });
    connect(render_, &RenderPanel::finished, this, [this](int written) {
        if (written > 0 && base::trim(phone_->address()).empty())
            say("next: press Find phone, with VLC open on the handset");
    });
    const auto refresh = [this] { refresh_steps(); };
    connect(picker_, &LessonPicker::lesson_changed, this, refresh);
    connect(lesson_data_, &LessonDataPanel::busy_changed, this, refresh);
    connect(queue_, &QueuePanel::jobs_changed, this, refresh);
    connect(render_, &RenderPanel::busy_changed, this, refresh);
    connect(phone_, &PhonePanel::changed, this, refresh);
    connect(picker_, &LessonPicker::preset_filled, this, [this](const PresetFill& fill) {
        run_guarded("handler", [&] {
            // The preset's values, then the ones shown last for this lesson
            // and preset, if any; only the fill's own writes are not remembered.
            filling_ = true;
            settings_->apply_preset(fill);
            preset_shown_ = settings_->filled(fill);
            // A preset chosen within the lesson keeps what the user typed
            // over what was remembered, as over the preset's.
            const auto it = memory_.find(choice_key(picker_->values()));
            if (it != memory_.end()) {
                ShownValues remembered = it->second;
                if (!fill.force)
                    for (const std::string& name : settings_->edited())
                        remembered.erase(name);
                settings_->show(remembered);
            }
            filling_ = false;
            remember();
        });
    });
    connect(settings_, &SettingsPanel::changed, this, [this] {
        if (!filling_) remember();
    });
}

void App::remember() {
    const LessonChoice choice = picker_->values();
    if (!picker_->data() || choice.lesson.empty()) return;
    const std::string key = choice_key(choice);
    ShownValues shown = settings_->shown();
    // Only what differs from the preset is worth keeping.
    if (shown == preset_shown_)
        memory_.erase(key);
    else
        memory_[key] = std::move(shown);
}

// The stored values that come back at once; the lesson data and the lesson
// chosen come back when the data loads (StartupPanel, load_data).
void App::restore() {
    const SavedSettings stored = ctx_->stored(saved());
    LessonChoice choice = picker_->values();
    choice.letters = stored.choice.letters;
    picker_->set_values(choice);
    settings_->set_values(stored.lesson);
    settings_->set_output(stored.output);
    settings_->set_theme(stored.theme);
    phone_->set_address(stored.vlc_ip);
    memory_ = stored.shown;
}

// A settings file that could not be read is told once, in the log and in a
// message box, when the window is up; a value of the wrong type in the log.
void App::report_config_problem() {
    std::vector<std::string> notes;
    read_settings(ctx_->cfg, {}, &notes);
    for (const std::string& note : notes)
        say(note);
    // The kept job list's problem in the log only: the list is not the user's own file.
    if (!queue_->kept_problem().empty()) say(queue_->kept_problem());
    const std::string problem = ctx_->config_read.problem;
    if (problem.empty()) return;
    say(problem);
    ctx_->post([this, problem] { ctx_->desktop().show_error(ctx_->window, "Settings", problem); });
}

void App::stop_work() {
    preview_->stop();
    ctx_->tasks().stop_all();
    preview_->wait();
}

void App::say(std::string text) {
    ctx_->say(std::move(text));
}

void App::load_data() {
    if (!picker_->load(lesson_data_->path())) return;
    picker_->restore_choice(ctx_->stored().choice);
    settings_->scan_voices();
    queue_->restore_kept();
    picker_->report_loaded();
    if (phone_->qr_missing())
        say("note: the VLC install QR codes need libqrencode (install libqrencode-dev and "
            "rebuild)");
}

// ---- Settings file

SavedSettings App::saved() const {
    SavedSettings now;
    now.wordlists = lesson_data_->path();
    now.choice = picker_->values();
    now.lesson = settings_->values();
    now.output = settings_->output();
    now.vlc_ip = phone_->address();
    now.theme = settings_->theme();
    now.shown = memory_;
    return now;
}

void App::save_settings() {
    write_settings(ctx_->cfg, saved());
    if (ctx_->config_read.keep_off) return;
    // A settings file that cannot be written is skipped quietly.
    save_config(ctx_->settings_file.write, ctx_->cfg);
}

// ---- Palettes

void App::use_fusion() {
    // Fusion draws the same on every platform and follows the palettes; when
    // it is missing the platform's own style stays and the styles still apply.
    if (QApplication::style()->name().compare("fusion", Qt::CaseInsensitive) != 0) {
        if (QStyle* fusion = QStyleFactory::create("Fusion")) QApplication::setStyle(fusion);
    }
}

void App::apply_theme(const std::string& name) {
    const Palette& p = gui::palette(name);
    theme_name_ = name;
    ctx_->root->setPalette(widget_palette(p));
    ctx_->root->setStyleSheet(style_sheet(p));
    if (startup_) startup_->set_palette(p);
    if (phone_) phone_->apply_palette(p);
    if (log_) log_->apply_palette(p);
    if (preview_) preview_->apply_palette(p);
}

// ---- Next step and buttons

void App::refresh_steps() {
    const JobQueue& queue = *queue_->queue();
    // Rendered: something to send, and nothing left that Render all would make.
    const bool rendered = queue.any(JobState::done) && !queue.any(JobState::queued) &&
                          !queue.any(JobState::cancelled) && !queue.any(JobState::rendering);
    const std::vector<Step> lit =
        next_steps(rendered, phone_->address(), !queue.empty(), picker_->values().lesson);
    const std::pair<Step, QPushButton*> buttons[] = {{Step::add, queue_->add_button()},
                                                     {Step::render, render_->button()},
                                                     {Step::find, phone_->find_button()},
                                                     {Step::send, phone_->send_button()}};
    for (const auto& [step, button] : buttons) {
        const bool on = std::find(lit.begin(), lit.end(), step) != lit.end();
        set_look(button, on ? Look::next : Look::step);
    }
    refresh_buttons();
}

void App::refresh_buttons() {
    queue_->refresh_buttons(ctx_->tasks().running(Task::render));
    render_->refresh_buttons();
    lesson_data_->refresh_buttons();
    phone_->refresh_buttons();
}

}  // namespace gui
