/*
 * Builds the Settings box and moves its contents between widgets and plain value structs. Tables
 * pair the number and choice fields with members of LessonSettings, so construction, values() and
 * set_values() loop over the same tables and rely on matching indexes. A write to a lesson field
 * emits changed(); once watch_edits() has run, it also records in touched_ the name of a field
 * that presets fill, and apply_preset() consults that set to spare the user's edits. scan_voices()
 * fills voice_paths_, through which voice_path() turns the label shown into the model path that
 * values() reports.
 */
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
#include "orvy_gui/jobs/band.h"
#include "orvy_gui/jobs/job.h"
#include "orvy_gui/jobs/threads.h"
#include "orvy_gui/panels/band_row.h"
#include "orvy_gui/panels/context.h"
#include "orvy_gui/panels/lesson_picker.h"
#include "orvy_gui/panels/parts.h"
#include "orvy_gui/panels/voice_scan.h"
#include "orvy_gui/widgets/desktop.h"
#include "orvy_gui/widgets/fields.h"
#include "orvy_gui/widgets/help.h"
#include "orvy_gui/widgets/styles.h"
#include "orvy_gui/widgets/widgets.h"
#include "orvy_setup/folders.h"
#include "orvy_voice/lesson_job.h"

namespace gui {

namespace fs = std::filesystem;

namespace {

// A level as the window shows it, always with a decimal point ("1.0").
std::string level_text(double level) {
    // A whole number comes out of fmt_g without a point, so "1" becomes "1.0". Text with a point
    // or an exponent stays as it is: "1e-05" with ".0" added would no longer be a number.
    const std::string text = base::fmt_g(level);
    return text.find_first_of(".e") == std::string::npos ? text + ".0" : text;
}

// The window's job before anything is chosen: what the fields show first.
const voice::LessonJob& window_job() {
    // Built on the first call and shared from then on. The cell tables below call this while they
    // are being initialised, which a function-local static allows whatever their order.
    static const voice::LessonJob job(voice::WINDOW_DEFAULTS);
    return job;
}

// The number cells of the Settings panel: caption, widget name, the value
// it shows, its default, and its place in the panel's rows (Voice balance
// shares the Voice gain's: one of them shows, as Loudness is on or off).
struct Cell {
    const char* caption;
    Help help;
    // Both the widget's object name and its key in touched_, so a field that presets fill needs
    // the same name here and in PRESET_CELLS.
    const char* name;
    // The member this cell reads and writes. It also identifies the cell: the constructor and
    // apply_preset() find a preset's field by comparing these member pointers.
    std::string LessonSettings::*value;
    std::string initial;
    // Counted along the rows, CELLS_PER_ROW to a row: place 7 is row 1, column 1.
    int place;
};
// The order is shared with numbers_, cells_ and the index constants below. The last entry must
// hold the highest place, because the choices are placed after it. Defaults read with * must be
// set in the window's job, as nothing checks them here.
const std::array<Cell, 11> NUMBER_CELLS = {{
    {"Morse minutes", Help::minutes, "mins", &LessonSettings::mins, base::fmt_g(*window_job().mins),
     0},
    {"wpm", Help::wpm, "wpm", &LessonSettings::wpm, base::fmt_g(*window_job().wpm), 1},
    {"Farnsworth", Help::farnsworth, "fwpm", &LessonSettings::fwpm, base::fmt_g(*window_job().fwpm),
     2},
    {"Tone Hz", Help::tone, "freq", &LessonSettings::freq, base::fmt_g(window_job().freq), 3},
    {"Delay before", Help::delay_before, "delay_before", &LessonSettings::delay_before,
     base::fmt_g(*window_job().delay_before), 4},
    {"Delay after", Help::delay_after, "delay_after", &LessonSettings::delay_after,
     base::fmt_g(*window_job().delay_after), 5},
    {"CW gain", Help::cw_gain, "cw_gain", &LessonSettings::cw_gain,
     level_text(window_job().cw_gain), 6},
    {"Voice gain", Help::voice_gain, "voice_gain", &LessonSettings::voice_gain,
     level_text(window_job().voice_gain), 7},
    {"Voice balance", Help::voice_balance, "voice_balance", &LessonSettings::voice_balance,
     base::fmt_g(window_job().voice_balance), 7},
    {"Voice rate", Help::voice_rate, "voice_rate", &LessonSettings::voice_rate,
     level_text(window_job().voice_rate), 8},
    {"kbps", Help::kbps, "bitrate", &LessonSettings::bitrate, std::to_string(window_job().bitrate),
     9},
}};
// These are indexes into NUMBER_CELLS, not places: Voice balance is entry 8 but has place 7. They
// must follow the entries when the table changes.
constexpr size_t CW_GAIN_CELL = 6;
constexpr size_t VOICE_GAIN_CELL = 7;
constexpr size_t VOICE_BALANCE_CELL = 8;

// A level that may be off, as its choice shows it.
std::string level_or_off(std::optional<double> level) {
    // No level at all is shown as the OFF text, the same text that heads each choice's list.
    return level ? base::fmt_g(*level) : std::string(OFF);
}

// The cells that choose off or a level, after the number cells: a few
// levels to pick, any in range to type.
struct ChoiceCell {
    const char* caption;
    Help help;
    const char* name;
    std::string LessonSettings::*value;
    std::string initial;
    std::array<const char*, 5> levels;
};
// Loudness must stay first, since show_gains() reads choices_[0]. The order is also that of the
// choices_ array.
const std::array<ChoiceCell, 2> CHOICE_CELLS = {{
    {"Loudness",
     Help::loudness,
     "cb_loudness",
     &LessonSettings::loudness,
     level_or_off(window_job().loudness),
     {OFF, "-14", "-16", "-19", "-23"}},
    {"Keep-alive",
     Help::keep_alive,
     "cb_keep_alive",
     &LessonSettings::keep_alive,
     level_or_off(window_job().keep_alive),
     {OFF, "-50", "-60", "-70", "-80"}},
}};
// Number cells and choices per row.
constexpr int CELLS_PER_ROW = 6;
// The grid's rows: the numbers and choices, the band conditions, the paths.
constexpr int BAND_ROW = 2;
// The numbers and choices take places 0 to 11, which fill rows 0 and 1; a thirteenth place would
// run into the band's row.
constexpr int PATHS_ROW = BAND_ROW + 1;

// The values a preset fills, in the order its log line names them.
struct PresetCell {
    // The key in ShownValues and touched_, and the word the log line uses for the value.
    const char* name;
    double PresetValues::*from;
    std::string LessonSettings::*to;
};
constexpr std::array<PresetCell, 5> PRESET_CELLS = {{
    {"wpm", &PresetValues::wpm, &LessonSettings::wpm},
    {"fwpm", &PresetValues::fwpm, &LessonSettings::fwpm},
    {"freq", &PresetValues::freq, &LessonSettings::freq},
    {"delay_before", &PresetValues::delay_before, &LessonSettings::delay_before},
    {"delay_after", &PresetValues::delay_after, &LessonSettings::delay_after},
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

// The fields get their first texts before their handlers are connected, so the defaults neither
// emit changed() nor count as edits. values() also reads the band and the voice, so it can only be
// called once band_ and build_paths() are done.
SettingsPanel::SettingsPanel(Context& ctx, QObject* parent) : QObject(parent), ctx_(ctx) {
    box_ = panel("Settings");
    auto* g = tight_grid(box_, 4);
    // The column after the last cell takes the spare width, so the cells stay packed to the left;
    // build_right_col() puts its column there.
    g->setColumnStretch(CELLS_PER_ROW, 1);
    // Turns a running place into a grid position: place 10 gives row 10 / 6 = 1 and column 10 % 6
    // = 4.
    auto place = [g](QWidget* cell, int index) {
        g->addLayout(with_margins(cell, QMargins(0, 0, 18, 1), Qt::AlignLeft | Qt::AlignVCenter),
                     index / CELLS_PER_ROW, index % CELLS_PER_ROW, 1, 1,
                     Qt::AlignLeft | Qt::AlignVCenter);
    };
    for (size_t i = 0; i < NUMBER_CELLS.size(); ++i) {
        const Cell& c = NUMBER_CELLS[i];
        auto* entry = new QLineEdit;
        entry->setObjectName(c.name);
        entry->setFixedWidth(chars_wide(entry, 8));
        entry->setText(qs(c.initial));
        numbers_[i] = entry;
        // True when a preset writes this same member, as for wpm or freq, and false for minutes or
        // the gains, whose edits are then never recorded.
        const bool filled = std::any_of(PRESET_CELLS.begin(), PRESET_CELLS.end(),
                                        [&](const PresetCell& p) { return p.to == c.value; });
        // textChanged fires for setText() as well as for typing, so this handler can't tell the
        // user's write from the program's; apply_preset() undoes the record for its own writes.
        connect(entry, &QLineEdit::textChanged, this, [this, filled, name = std::string(c.name)] {
            if (watching_ && filled) touched_.insert(name);
            emit changed();
        });
        // The frame holding caption and entry is kept so that show_gains() can hide or grey both
        // together.
        cells_[i] = captioned(c.caption, c.help, entry);
        place(cells_[i], c.place);
    }
    for (size_t i = 0; i < CHOICE_CELLS.size(); ++i) {
        const ChoiceCell& c = CHOICE_CELLS[i];
        auto* choice = new Choice(true);
        choice->setObjectName(c.name);
        QStringList levels;
        for (const char* level : c.levels)
            levels << level;
        choice->setValues(levels);
        choice->setText(qs(c.initial));
        choice->setFixedWidth(chars_wide(choice, 8));
        choices_[i] = choice;
        // Both choices share this handler. show_gains() looks at Loudness alone, so a write to
        // Keep-alive just repeats the same result.
        connect(choice, &Choice::written, this, [this] {
            show_gains();
            emit changed();
        });
        // The last number has place 9, so Loudness gets place 10 and Keep-alive 11, the end of row
        // 1.
        place(captioned(c.caption, c.help, choice),
              NUMBER_CELLS.back().place + 1 + static_cast<int>(i));
    }
    // The band conditions: two lines of their own under the numbers.
    band_ = new BandRow(band_settings(window_job().conditions), this);
    connect(band_, &BandRow::changed, this, &SettingsPanel::changed);
    g->addWidget(band_->box(), BAND_ROW, 0, 1, CELLS_PER_ROW, Qt::AlignLeft | Qt::AlignVCenter);
    // The first Loudness text was set before its handler was connected, so the gains are matched
    // to it here once.
    show_gains();
    build_paths(g);
    build_right_col(g);
}

// Takes the texts as they stand, with no parsing or range check, so a half-typed number is passed
// on unchanged.
LessonSettings SettingsPanel::values() const {
    LessonSettings out;
    for (size_t i = 0; i < NUMBER_CELLS.size(); ++i)
        out.*NUMBER_CELLS[i].value = numbers_[i]->text().toStdString();
    for (size_t i = 0; i < CHOICE_CELLS.size(); ++i)
        out.*CHOICE_CELLS[i].value = choices_[i]->text().toStdString();
    // A text that is neither a scanned label nor an existing path gives an empty voice.
    out.voice = voice_path().value_or("");
    out.band = band_->values();
    return out;
}

// Only fields whose text differs are written, because QLineEdit::setText() would reset the cursor
// and the undo history. A field that is written runs its handler as if typed, so after
// watch_edits() the preset-filled ones enter touched_.
void SettingsPanel::set_values(const LessonSettings& values) {
    for (size_t i = 0; i < NUMBER_CELLS.size(); ++i) {
        const QString text = qs(values.*NUMBER_CELLS[i].value);
        if (numbers_[i]->text() != text) numbers_[i]->setText(text);
    }
    for (size_t i = 0; i < CHOICE_CELLS.size(); ++i) {
        const QString text = qs(values.*CHOICE_CELLS[i].value);
        if (choices_[i]->text() != text) choices_[i]->setText(text);
    }
    // Compares paths, not texts: a label that already stands for this model stays in the field
    // instead of being replaced by the raw path.
    if (values.voice != voice_path().value_or("")) voice_->setText(qs(values.voice));
    band_->set_values(values.band);
}

// Reads the current Loudness text and needs cells_ and choices_ filled. "-16" shows the balance
// and greys CW gain; the off text brings both gains back.
void SettingsPanel::show_gains() {
    // Anything but off is a loudness, a slip included: checked_job() names it.
    const bool loudness = !is_off(choices_[0]->text().toStdString());
    // Voice gain and Voice balance sit in the same grid position, so exactly one of them may be
    // visible.
    cells_[VOICE_GAIN_CELL]->setVisible(!loudness);
    cells_[VOICE_BALANCE_CELL]->setVisible(loudness);
    cells_[CW_GAIN_CELL]->setEnabled(!loudness);
}

OutputSettings SettingsPanel::output() const {
    // The braces fill OutputSettings by position, so this order must match the order of its
    // fields.
    return {outdir_->text().toStdString(), artwork_->text().toStdString(), album_->value()};
}

void SettingsPanel::set_output(const OutputSettings& output) {
    if (outdir_->text() != qs(output.outdir)) outdir_->setText(qs(output.outdir));
    if (artwork_->text() != qs(output.artwork)) artwork_->setText(qs(output.artwork));
    album_->set_value(output.album_mode);
}

std::string SettingsPanel::theme() const {
    return theme_->value();
}

void SettingsPanel::set_theme(const std::string& name) {
    theme_->set_value(name);
}

// Meant to follow the writes that restore stored values: until this call set_values() leaves
// touched_ empty. Nothing turns the watching off again.
void SettingsPanel::watch_edits() {
    watching_ = true;
}

// Writes the preset field by field, skipping names in touched_. With wpm and freq edited, the
// other values change and the log line ends in "kept your wpm, freq".
void SettingsPanel::apply_preset(const PresetFill& fill) {
    // This comes before the check for values, so a forced fill without a preset still forgets the
    // edits although it shows nothing new.
    if (fill.force) touched_.clear();
    if (!fill.values) return;
    std::string kept;
    const ShownValues preset = filled(fill);
    for (const PresetCell& cell : PRESET_CELLS) {
        const std::string name = cell.name;
        if (touched_.count(name)) {
            kept += (kept.empty() ? "" : ", ") + name;
            continue;
        }
        // Setting the text runs the field's textChanged handler, which puts the name into touched_
        // while watching; the erase after the loop takes it out again, or the next preset would be
        // held back by this one.
        for (size_t i = 0; i < NUMBER_CELLS.size(); ++i)
            if (NUMBER_CELLS[i].value == cell.to) numbers_[i]->setText(qs(preset.at(name)));
        // That write was the fill's own, not the user's.
        touched_.erase(name);
    }
    if (!kept.empty()) ctx_.say("preset " + fill.name + ": kept your " + kept);
}

ShownValues SettingsPanel::shown() const {
    const LessonSettings now = values();
    ShownValues out;
    for (const PresetCell& cell : PRESET_CELLS)
        out[cell.name] = now.*cell.to;
    return out;
}

// Changes no widget, so it can be asked before or after a fill. It ignores touched_, and a
// preset's numbers are turned into text by fmt_g, as the defaults of these fields are.
ShownValues SettingsPanel::filled(const PresetFill& fill) const {
    if (!fill.values) return shown();
    ShownValues out;
    for (const PresetCell& cell : PRESET_CELLS)
        out[cell.name] = base::fmt_g((*fill.values).*cell.from);
    return out;
}

// Overlays the given names on the current values and writes the result back through set_values(),
// which touches only what differs. Unlike apply_preset() it leaves the names it writes in
// touched_.
void SettingsPanel::show(const ShownValues& values) {
    // The parameter hides the method of the same name, so this-> is needed.
    LessonSettings now = this->values();
    for (const PresetCell& cell : PRESET_CELLS) {
        const auto it = values.find(cell.name);
        if (it != values.end()) now.*cell.to = it->second;
    }
    set_values(now);
}

// Lays out a grid of its own with caption, control and side button in columns 0 to 2, and creates
// voice_, outdir_, artwork_ and album_, which the getters use unchecked.
void SettingsPanel::build_paths(QGridLayout* settings) {
    auto* paths = new QFrame;
    auto* g = tight_grid(paths);
    auto caption = [g](int row, const char* text, Help help) {
        auto* label = new QLabel(text);
        g->addLayout(with_margins(label, QMargins(0, 1, 6, 1), Qt::AlignLeft | Qt::AlignVCenter),
                     row, 0, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
        set_help(label, help);
        return label;
    };
    g->setColumnStretch(1, 1);
    // The paths take the width the panel has; at least this many characters show.
    constexpr int PATH_CHARS = 32;
    // The default alignment is vertical only, which lets a control fill the stretched column; the
    // radio buttons pass AlignLeft to stay together instead.
    auto control = [g](int row, QWidget* w, Qt::Alignment align = Qt::AlignVCenter) {
        g->addLayout(with_margins(w, QMargins(0, 1, 0, 1), align), row, 1, 1, 1, align);
    };
    auto side_button = [g](int row, QPushButton* b) {
        g->addLayout(with_margins(b, QMargins(6, 1, 6, 1), Qt::AlignLeft | Qt::AlignVCenter), row,
                     2, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
    };

    caption(0, "Voice", Help::voice);
    auto* voice = new Choice(false);
    voice->setObjectName("cb_voice");
    voice->setMinimumContentsLength(PATH_CHARS);
    voice_ = voice;
    // Of the inputs made here only the voice is tied to changed(), since it alone is part of
    // values(); folder, cover art and grouping belong to output().
    connect(voice, &Choice::written, this, &SettingsPanel::changed);
    set_help(voice, Help::voice);
    control(0, voice);
    // The list stays empty until scan_voices() runs, by this button or by a caller.
    side_button(0, button("Rescan", [this] { scan_voices(); }));

    caption(1, "Output folder", Help::output_folder);
    auto* outdir = new QLineEdit;
    outdir->setObjectName("outdir");
    outdir->setMinimumWidth(chars_wide(outdir, PATH_CHARS));
    outdir->setText(qs(base::display(setup::output_dir(ctx_.here))));
    outdir_ = outdir;
    control(1, outdir);
    side_button(1, button("Browse", [this] { browse_outdir(); }));

    caption(2, "Cover art", Help::cover_art);
    auto* art = new Choice(true);
    art->setObjectName("cb_art");
    art->setMinimumContentsLength(PATH_CHARS);
    QStringList choices;
    for (const auto& path : setup::artwork_choices())
        choices << qs(base::display(path));
    art->setValues(choices);
    if (const auto found = setup::default_artwork()) art->setText(qs(base::display(*found)));
    artwork_ = art;
    control(2, art);
    side_button(2, button("Browse", [this] { browse_artwork(); }));

    caption(3, "Group by", Help::group_by);
    auto* radios = new QFrame;
    auto* h = new QHBoxLayout(radios);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    album_ = new RadioGroup("drill", this);
    // Each row holds the text shown, the value handed to the group, and the widget's object name.
    const std::array<std::array<const char*, 3>, 3> modes = {{
        {"Class", "class", "rb_class"},
        {"Content group", "content", "rb_content"},
        {"One entry per drill", "drill", "rb_drill"},
    }};
    for (const auto& [text, value, name] : modes) {
        auto* rb = new QRadioButton(text);
        rb->setObjectName(name);
        album_->add(rb, value);
        set_help(rb, Help::group_by);
        h->addWidget(rb);
        h->addSpacing(12);
    }
    control(3, radios, Qt::AlignLeft | Qt::AlignVCenter);

    settings->addWidget(paths, PATHS_ROW, 0, 1, CELLS_PER_ROW, Qt::AlignVCenter);
}

// Stacks the steps and the theme buttons in one column, with a stretch at the end that keeps them
// at the top.
void SettingsPanel::build_right_col(QGridLayout* settings) {
    auto* right_col = new QFrame;
    right_col->setObjectName("right_col");
    auto* v = new QVBoxLayout(right_col);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* how = panel("How it works");
    auto* hg = tight_grid(how, 6);
    auto* steps = new QLabel(STEPS);
    steps->setObjectName("lbl_steps");
    // Plain text keeps the leading spaces and line breaks of STEPS, which rich text would
    // collapse.
    steps->setTextFormat(Qt::PlainText);
    steps->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hg->addWidget(steps, 0, 0, 1, 1, Qt::AlignTop | Qt::AlignLeft);
    v->addWidget(how, 0, Qt::AlignLeft);

    auto* row = new QFrame;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    auto* caption = new QLabel("Theme");
    set_help(caption, Help::theme);
    h->addWidget(caption);
    h->addSpacing(8);
    theme_ = new RadioGroup("light", this);
    connect(theme_, &RadioGroup::chosen, this,
            [this] { run_guarded("handler", [this] { emit theme_chosen(); }); });
    for (const auto& [text, value] : {std::pair{"Light", "light"}, std::pair{"Dark", "dark"}}) {
        auto* rb = new QRadioButton(text);
        rb->setObjectName(QString("rb_") + value);
        theme_->add(rb, value);
        set_help(rb, Help::theme);
        h->addWidget(rb);
        h->addSpacing(10);
    }
    v->addSpacing(6);
    v->addWidget(row, 0, Qt::AlignLeft);
    v->addStretch(1);

    // Spans PATHS_ROW + 1 = 4 rows, from the first numbers down to the paths, so its height
    // doesn't stretch a single row.
    settings->addLayout(
        with_margins(right_col, QMargins(18, 0, 0, 0), Qt::AlignTop | Qt::AlignRight), 0,
        CELLS_PER_ROW, PATHS_ROW + 1, 1, Qt::AlignTop | Qt::AlignRight);
}

void SettingsPanel::browse_artwork() {
    const auto path = ctx_.desktop().open_file(ctx_.window, "Cover art",
                                               {{"Images", "*.jpg *.jpeg *.png"}, {"All", "*"}},
                                               artwork_->text().toStdString());
    // No path means nothing was chosen, and the field keeps its text.
    if (!path) return;
    artwork_->setText(qs(*path));
    Choice* art = artwork_;
    QStringList choices = art->values();
    const QString chosen = QString::fromStdString(*path);
    // A picture from outside the list is added to it once, so it can be picked again after another
    // choice.
    if (!choices.contains(chosen)) {
        choices << chosen;
        art->setValues(choices);
    }
}

void SettingsPanel::browse_outdir() {
    const auto path =
        ctx_.desktop().choose_folder(ctx_.window, "Output folder", outdir_->text().toStdString());
    if (path) outdir_->setText(qs(*path));
}

// ---- Voices

void SettingsPanel::scan_voices() {
    std::vector<fs::path> folders;
    try {
        folders.push_back(setup::voices_dir());
    } catch (const std::exception&) {
        // No voices folder can be made: the other folders still count.
    }
    // The folders go in as voices folder, program folder, working folder, output folder. The last
    // is taken from the field as it reads now.
    folders.push_back(ctx_.here);
    std::error_code ec;
    // With an error code the call doesn't throw; a working folder that can't be read is just left
    // out.
    const fs::path cwd = fs::current_path(ec);
    if (!ec) folders.push_back(cwd);
    folders.push_back(base::path_from_utf8(outdir_->text().toStdString()));

    const auto models = find_voice_models(folders);
    // Replaces the whole result of the previous scan, so a label whose model has gone no longer
    // resolves through the list.
    voice_paths_ = voice_menu(models);
    QStringList labels;
    for (const auto& [label, path] : voice_paths_)
        labels << QString::fromStdString(label);
    voice_->setValues(labels);

    const std::string current = voice_->text().toStdString();
    const bool known = std::any_of(voice_paths_.begin(), voice_paths_.end(),
                                   [&](const auto& entry) { return entry.first == current; });
    // A label that is still listed is kept. Otherwise the first label is the fallback, or an empty
    // text when no model was found, unless the text equals a scanned path: with the entry ("amy",
    // "/v/amy.onnx"), the text "/v/amy.onnx" becomes "amy".
    if (!known) {
        // A model path restored from the settings file turns into its label.
        std::string chosen = voice_paths_.empty() ? std::string() : voice_paths_.front().first;
        for (const auto& [label, path] : voice_paths_) {
            if (path == current) {
                chosen = label;
                break;
            }
        }
        voice_->setText(qs(chosen));
    }
    ctx_.say(std::to_string(models.size()) + " voice model(s)");
}

std::string SettingsPanel::voice_label() const {
    return voice_->text().toStdString();
}

std::optional<std::string> SettingsPanel::voice_path() const {
    return voice_path(voice_label());
}

// Labels are tried before the file system, so a scanned label wins over a file that happens to
// have the same name.
std::optional<std::string> SettingsPanel::voice_path(const std::string& label) const {
    if (label.empty()) return std::nullopt;
    for (const auto& [known, path] : voice_paths_) {
        if (known == label) return path;
    }
    // A model path restored from the settings file counts before the first scan.
    std::error_code ec;
    // The error code makes a failed lookup count as not existing instead of throwing.
    if (fs::exists(base::path_from_utf8(label), ec)) return label;
    return std::nullopt;
}

}  // namespace gui
