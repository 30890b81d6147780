#include "orvy_gui/panels/settings_panel.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "base/files.h"
#include "base/format.h"
#include "orvy_gui/desktop.h"
#include "orvy_gui/fields.h"
#include "orvy_gui/grid.h"
#include "orvy_gui/panels/context.h"
#include "orvy_gui/panels/parts.h"
#include "orvy_gui/styles.h"
#include "orvy_gui/threads.h"
#include "orvy_gui/tip.h"
#include "orvy_gui/voice_scan.h"
#include "orvy_gui/widgets.h"
#include "orvy_setup/folders.h"
#include "orvy_voice/lesson_job.h"

namespace gui {

namespace fs = std::filesystem;

namespace {

// A level as the window shows it, always with a decimal point ("1.0").
std::string level_text(double level) {
    const std::string text = base::fmt_g(level);
    return text.find_first_of(".e") == std::string::npos ? text + ".0" : text;
}

// The ten entry cells of the Settings panel: caption, field, built-in default.
struct Cell {
    const char* caption;
    const char* field;
    std::string value;
};
const std::array<Cell, 10> SETTINGS_CELLS = {{
    {"Morse minutes", "mins", "5"},
    {"wpm", "wpm", "14"},
    {"Farnsworth", "fwpm", "14"},
    {"Tone Hz", "freq", "500"},
    {"Delay before", "delay_before", "1.5"},
    {"Delay after", "delay_after", "2"},
    {"CW gain", "cw_gain", level_text(voice::WINDOW_DEFAULTS.cw_gain)},
    {"Voice gain", "voice_gain", level_text(voice::WINDOW_DEFAULTS.voice_gain)},
    {"Voice rate", "voice_rate", "1.0"},
    {"kbps", "bitrate", "64"},
}};

constexpr const char* STEPS =
    "1)  Pick lesson and preset.\n"
    "     Mouse over any box for help.\n"
    "2)  Adjust settings to taste.\n"
    "3)  Add each lesson to the list.\n"
    "4)  Press Render all.\n"
    "5)  Phone on, VLC open,\n"
    "     then press Find phone.\n"
    "6)  Press Send to VLC.";

}  // namespace

SettingsPanel::SettingsPanel(Context& ctx, QObject* parent) : QObject(parent), ctx_(ctx) {
    box_ = panel("Settings", "Panel.TLabelframe");
    auto* g = make_grid(box_, 4);
    g->setColumnStretch(5, 1);
    for (size_t i = 0; i < SETTINGS_CELLS.size(); ++i) {
        const Cell& c = SETTINGS_CELLS[i];
        auto* cell = new QFrame;
        auto* v = new QVBoxLayout(cell);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        auto* caption = new QLabel(c.caption);
        auto* entry = new QLineEdit;
        entry->setObjectName(c.field);
        entry->setFixedWidth(chars_wide(entry, 8));
        v->addWidget(caption, 0, Qt::AlignLeft);
        v->addWidget(entry, 0, Qt::AlignLeft);
        ctx.fields.bind(c.field, std::make_unique<EntryField>(entry));
        ctx.set_field(c.field, c.value);
        tip(caption, c.caption);
        tip(entry, c.caption);
        const int index = static_cast<int>(i);
        grid(g, cell, index / 5, index % 5, W, {0, 18, 0, 1});
    }
    build_paths(g);
    build_right_col(g);
}

void SettingsPanel::build_paths(QGridLayout* settings) {
    auto* paths = new QFrame;
    auto* g = make_grid(paths);
    auto caption = [g](int row, const char* text, const char* help) {
        auto* label = new QLabel(text);
        grid(g, label, row, 0, W, {0, 6, 1, 1});
        if (help) tip(label, help);
        return label;
    };
    g->setColumnStretch(1, 1);
    // The paths take the width the panel has; at least this many characters show.
    constexpr int kPathChars = 32;
    auto control = [g](int row, QWidget* w, unsigned sticky = EW) {
        grid(g, w, row, 1, sticky, {0, 0, 1, 1});
    };
    auto side_button = [g](int row, QPushButton* b) { grid(g, b, row, 2, W, pad(6, 1)); };

    caption(0, "Voice", "Voice");
    auto* voice = new Choice(false);
    voice->setObjectName("cb_voice");
    voice->setMinimumContentsLength(kPathChars);
    ctx_.fields.bind("voice", std::make_unique<ChoiceField>(voice));
    tip(voice, "Voice");
    control(0, voice);
    side_button(0, button("Rescan", [this] { scan_voices(); }));

    caption(1, "Output folder", "Output folder");
    auto* outdir = new QLineEdit;
    outdir->setObjectName("outdir");
    outdir->setMinimumWidth(chars_wide(outdir, kPathChars));
    ctx_.fields.bind("outdir", std::make_unique<EntryField>(outdir));
    ctx_.set_field("outdir", base::display(setup::output_dir(ctx_.here)));
    control(1, outdir);
    side_button(1, button("Browse", [this] { browse_outdir(); }));

    caption(2, "Cover art", "Cover art");
    auto* art = new Choice(true);
    art->setObjectName("cb_art");
    art->setMinimumContentsLength(kPathChars);
    QStringList choices;
    for (const auto& path : setup::artwork_choices())
        choices << qs(base::display(path));
    art->setValues(choices);
    ctx_.fields.bind("artwork", std::make_unique<ChoiceField>(art));
    std::string artwork = ctx_.stored("artwork").value_or("");
    if (artwork.empty()) {
        if (const auto found = setup::default_artwork()) artwork = base::display(*found);
    }
    ctx_.set_field("artwork", artwork);
    control(2, art);
    side_button(2, button("Browse", [this] { browse_artwork(); }));

    caption(3, "Group by", "Group by");
    auto* radios = new QFrame;
    auto* h = new QHBoxLayout(radios);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    auto album = std::make_unique<RadioField>(ctx_.stored("album_mode").value_or("drill"));
    const std::array<std::array<const char*, 3>, 3> modes = {{
        {"Class", "class", "rb_class"},
        {"Content group", "content", "rb_content"},
        {"One entry per drill", "drill", "rb_drill"},
    }};
    for (const auto& [text, value, name] : modes) {
        auto* rb = new QRadioButton(text);
        rb->setObjectName(name);
        album->add(rb, value);
        tip(rb, "Group by");
        h->addWidget(rb);
        h->addSpacing(12);
    }
    ctx_.fields.bind("album_mode", std::move(album));
    control(3, radios, W);

    grid(settings, paths, 2, 0, EW, {}, 1, 5);
}

void SettingsPanel::build_right_col(QGridLayout* settings) {
    auto* right_col = new QFrame;
    right_col->setObjectName("right_col");
    auto* v = new QVBoxLayout(right_col);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* how = panel("How it works", "Panel.TLabelframe");
    auto* hg = make_grid(how, 6);
    auto* steps = new QLabel(STEPS);
    steps->setObjectName("lbl_steps");
    steps->setTextFormat(Qt::PlainText);
    steps->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid(hg, steps, 0, 0, NW);
    v->addWidget(how, 0, Qt::AlignLeft);

    auto* row = new QFrame;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    auto* caption = new QLabel("Theme");
    tip(caption, "Theme");
    h->addWidget(caption);
    h->addSpacing(8);
    auto theme = std::make_unique<RadioField>(ctx_.stored("theme").value_or("light"));
    for (const auto& [text, value] : {std::pair{"Light", "light"}, std::pair{"Dark", "dark"}}) {
        auto* rb = new QRadioButton(text);
        rb->setObjectName(QString("rb_") + value);
        theme->add(rb, value, [this] { run_guarded("handler", [this] { emit theme_chosen(); }); });
        tip(rb, "Theme");
        h->addWidget(rb);
        h->addSpacing(10);
    }
    ctx_.fields.bind("theme", std::move(theme));
    v->addSpacing(6);
    v->addWidget(row, 0, Qt::AlignLeft);
    v->addStretch(1);

    grid(settings, right_col, 0, 5, NE, {18, 0, 0, 0}, 3, 1);
}

void SettingsPanel::browse_artwork() {
    const auto path = ctx_.desktop().open_file(ctx_.window, "Cover art",
                                               {{"Images", "*.jpg *.jpeg *.png"}, {"All", "*"}},
                                               ctx_.field("artwork"));
    if (!path) return;
    ctx_.set_field("artwork", *path);
    auto* art = box_->findChild<Choice*>("cb_art");
    QStringList choices = art->values();
    const QString chosen = QString::fromStdString(*path);
    if (!choices.contains(chosen)) {
        choices << chosen;
        art->setValues(choices);
    }
}

void SettingsPanel::browse_outdir() {
    const auto path =
        ctx_.desktop().choose_folder(ctx_.window, "Output folder", ctx_.field("outdir"));
    if (path) ctx_.set_field("outdir", *path);
}

// ---- Voices

void SettingsPanel::scan_voices() {
    std::vector<fs::path> folders;
    try {
        folders.push_back(setup::voices_dir());
    } catch (const std::exception&) {
        // No voices folder can be made: the other folders still count.
    }
    folders.push_back(ctx_.here);
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    if (!ec) folders.push_back(cwd);
    folders.push_back(base::path_from_utf8(ctx_.field("outdir")));

    const auto models = find_voice_models(folders);
    voice_paths_ = voice_menu(models);
    QStringList labels;
    for (const auto& [label, path] : voice_paths_)
        labels << QString::fromStdString(label);
    box_->findChild<Choice*>("cb_voice")->setValues(labels);

    const std::string current = ctx_.field("voice");
    const bool known = std::any_of(voice_paths_.begin(), voice_paths_.end(),
                                   [&](const auto& entry) { return entry.first == current; });
    if (!known) {
        // A model path restored from the settings file turns into its label.
        std::string chosen = voice_paths_.empty() ? std::string() : voice_paths_.front().first;
        for (const auto& [label, path] : voice_paths_) {
            if (path == current) {
                chosen = label;
                break;
            }
        }
        ctx_.set_field("voice", chosen);
    }
    ctx_.say(std::to_string(models.size()) + " voice model(s)");
}

std::optional<std::string> SettingsPanel::voice_path() const {
    return voice_path(ctx_.field("voice"));
}

std::optional<std::string> SettingsPanel::voice_path(const std::string& label) const {
    if (label.empty()) return std::nullopt;
    for (const auto& [known, path] : voice_paths_) {
        if (known == label) return path;
    }
    // A model path restored from the settings file counts before the first scan.
    std::error_code ec;
    if (fs::exists(base::path_from_utf8(label), ec)) return label;
    return std::nullopt;
}

}  // namespace gui
