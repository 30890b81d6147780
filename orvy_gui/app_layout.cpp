// The window's widgets, built once: the header, the five panels from top to
// bottom in the order of the work (lesson data, lesson, settings, queue,
// transfer) and the activity log at the bottom; and the Browse handlers.
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "base/files.h"
#include "base/format.h"
#include "orvy_gui/app.h"
#include "orvy_gui/desktop.h"
#include "orvy_gui/fields.h"
#include "orvy_gui/grid.h"
#include "orvy_gui/job_queue.h"
#include "orvy_gui/links.h"
#include "orvy_gui/qr.h"
#include "orvy_gui/settings_file.h"
#include "orvy_gui/task_bar.h"
#include "orvy_gui/tip.h"
#include "orvy_gui/widgets.h"
#include "orvy_setup/folders.h"
#include "orvy_voice/lesson_job.h"

namespace gui {

namespace {

// The length is passed explicitly because a string_view need not end in a null byte.
QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The box starts without a parent; placing it in a layout is what hands its ownership to the
// window.
QGroupBox* panel(const char* title, const char* style) {
    auto* box = new QGroupBox(title);
    set_style(box, style);
    return box;
}

// A button whose click runs `handler`; an error in it ends that click only.
QPushButton* button(const char* text, std::function<void()> handler) {
    // The button is also the context object of its connection, so the connection ends with the
    // button. The handler is moved into the lambda, which keeps it alive as long as that
    // connection lasts.
    auto* b = new QPushButton(text);
    QObject::connect(b, &QPushButton::clicked, b,
                     [handler = std::move(handler)] { run_guarded("handler", handler); });
    return b;
}

// A level as the window shows it, always with a decimal point ("1.0").
std::string level_text(double level) {
    // Text that already holds a point or an exponent is left alone: "0.5" stays "0.5", while "1"
    // becomes "1.0". Without the check for "e", a value in exponent form would get ".0" after its
    // exponent and no longer read as a number.
    const std::string text = base::fmt_g(level);
    return text.find_first_of(".e") == std::string::npos ? text + ".0" : text;
}

// The ten entry cells of the Settings panel: caption, field, built-in default.
struct Cell {
    // The caption is also used as the tip text of both the label and the entry. The field name
    // doubles as the entry's object name and as the key it is bound under, so changing it affects
    // every lookup by that name. The value is a std::string because the two gain cells compute
    // theirs with level_text.
    const char* caption;
    const char* field;
    std::string value;
};
// The order here is the order on screen: _build_settings derives each cell's row and column from
// its index, five to a row. Inserting a cell shifts all those after it.
const std::array<Cell, 10> SETTINGS_CELLS = {{
    {"Minutes", "mins", "5"},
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

// Keys whose non-empty stored value replaces the field's built-in default.
constexpr std::array<const char*, 8> RESTORED = {"outdir",  "voice",      "letters",    "mins",
                                                 "cw_gain", "voice_gain", "voice_rate", "bitrate"};

// The steps quote button captions such as "Render all", "Find phone" and "Send to VLC" word for
// word, so a caption changed in the builders below has to be changed here as well. The leading
// spaces indent continuation lines and survive because lbl_steps shows plain text.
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

// Each builder creates its widgets, binds the fields it owns and places its panel in a fixed row
// of the main grid, from the header in row 0 to the log in row 7. A new panel in between means
// renumbering the rows, including the two stretch rows set below.
void App::_build() {
    _styles();
    auto* main = make_grid(this, 8);
    main->setColumnStretch(0, 1);
    _build_header(main);
    _build_lesson_data(main);
    _build_lesson(main);
    _build_settings(main);
    _build_queue(main);
    _build_transfer(main);
    _build_tasks(main);
    _build_log(main);
    // Rows 4 and 7 are the queue and the log. They share spare height 3 to 1, so of 400 extra
    // pixels the queue is due about 300 and the log about 100; the other rows keep a stretch of
    // zero.
    main->setRowStretch(4, 3);
    main->setRowStretch(7, 1);
    // This must come last: the builders bind the fields and write their built-in defaults, and a
    // stored value can replace a default only after both have happened.
    _restore_fields();
}

// Column 1 stays empty and takes the spare width, which pushes the version label in column 2 to
// the right edge.
void App::_build_header(QGridLayout* main) {
    auto* header = new QFrame;
    auto* g = make_grid(header);
    g->setColumnStretch(1, 1);
    lbl_app = new QLabel(qs(setup::APP_NAME));
    lbl_app->setObjectName("lbl_app");
    set_style(lbl_app, "AppTitle.TLabel");
    grid(g, lbl_app, 0, 0, W);
    lbl_ver = new QLabel("v" + qs(setup::APP_VERSION));
    lbl_ver->setObjectName("lbl_ver");
    set_style(lbl_ver, "AppVer.TLabel");
    grid(g, lbl_ver, 0, 2, E, {8, 2, 0, 0});
    tip(lbl_ver, "Version");
    grid(main, header, 0, 0, EW, {0, 0, 0, 4});
}

// The path entry gets no default here. _browse_wordlists writes it and _load_data reads it, both
// through the bound name "wordlists" rather than through the widget.
void App::_build_lesson_data(QGridLayout* main) {
    auto* box = panel("Lesson data", "Panel.TLabelframe");
    auto* g = make_grid(box, 8);
    g->setColumnStretch(1, 1);
    grid(g, new QLabel("wordlists.json"), 0, 0, W, pad(4, 3));
    auto* entry = new QLineEdit;
    entry->setObjectName("wordlists");
    bind("wordlists", std::make_unique<EntryField>(entry));
    grid(g, entry, 0, 1, EW, pad(4));
    grid(g, button("Browse", handler(&App::_browse_wordlists)), 0, 2, CENTER, pad(4));
    b_download = button("Download / update", handler(&App::_manual_install));
    b_download->setObjectName("b_download");
    tip(b_download, "Download / update");
    grid(g, b_download, 0, 3, CENTER, pad(4));
    grid(main, box, 1, 0, EW, {0, 0, 0, 4});
}

// Takes two grid columns, the caption in col and the menu in col + 1, so callers step col by two.
// The menu is bound under the field name, and from then on the cascade reads and writes its text
// through field and set_field.
Choice* App::_combo(QGridLayout* parent, const std::string& label, const std::string& field,
                    int row, int col, std::function<void()> on_choice, bool emphasise) {
    auto* caption = new QLabel(QString::fromStdString(label));
    if (emphasise) set_style(caption, "LessonLbl.TLabel");
    grid(parent, caption, row, col, W, {6, 4, 2, 2});
    auto* box = new Choice(false);
    box->setMinimumContentsLength(26);
    if (emphasise) {
        set_style(box, "Lesson.TCombobox");
        box->setFont(ui_font(9, true));
    }
    bind(field, std::make_unique<ChoiceField>(box));
    grid(parent, box, row, col + 1, EW, {0, 14, 2, 2});
    // An empty on_choice means that a choice has no immediate effect, as with Letters. Connecting
    // it anyway would call an empty std::function, which throws.
    if (on_choice) {
        connect(box, &Choice::chosen, box,
                [on_choice = std::move(on_choice)] { run_guarded("handler", on_choice); });
    }
    tip(caption, label);
    tip(box, label);
    return box;
}

void App::_build_lesson(QGridLayout* main) {
    auto* box = panel("Lesson", "Lesson.TLabelframe");
    auto* g = make_grid(box, 6);
    // Captions sit in columns 0, 2 and 4 and menus in 1, 3 and 5, so only the menus grow, all at
    // the same rate.
    for (int col : {1, 3, 5})
        g->setColumnStretch(col, 1);
    cb_who = _combo(g, "For", "who", 0, 0, handler(&App::_on_who), true);
    cb_cls = _combo(g, "Class", "cls", 0, 2, handler(&App::_on_cls), true);
    cb_group = _combo(g, "Content", "group", 0, 4, handler(&App::_on_group), true);
    cb_lesson = _combo(g, "Lesson", "lesson", 1, 0, handler(&App::_on_lesson), true);
    // Picking a preset by hand passes false, which keeps settings the user has edited. The cascade
    // handlers pass true and overwrite them.
    cb_preset = _combo(
        g, "Preset", "preset", 1, 2, [this] { _on_preset(false); }, true);
    cb_letters = _combo(g, "Letters", "letters", 1, 4, {}, true);
    // This menu has a fixed list, unlike the other five, which are filled from the lesson data or
    // its presets.
    cb_letters->setValues({"plain", "spelled", "phonetic"});
    const std::pair<Choice*, const char*> names[] = {
        {cb_who, "cb_who"},       {cb_cls, "cb_cls"},       {cb_group, "cb_group"},
        {cb_lesson, "cb_lesson"}, {cb_preset, "cb_preset"}, {cb_letters, "cb_letters"}};
    for (const auto& [box_, name] : names)
        box_->setObjectName(name);
    // A starting text for the time before lesson data is loaded; _load_data replaces it with the
    // first type the data offers.
    set_field("who", "STUDENT");
    set_field("letters", std::string(voice::WINDOW_DEFAULTS.letters));
    grid(main, box, 2, 0, EW, {0, 0, 0, 4});
}

void App::_build_settings(QGridLayout* main) {
    auto* box = panel("Settings", "Panel.TLabelframe");
    auto* g = make_grid(box, 4);
    // The entry cells fill columns 0 to 4. Column 5 belongs to the right-hand column and takes the
    // spare width, so the cells stay packed to the left.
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
        entry->setFixedWidth(chars_wide(entry, 10));
        v->addWidget(caption, 0, Qt::AlignLeft);
        v->addWidget(entry, 0, Qt::AlignLeft);
        // The field has to be bound before set_field can reach the entry by name. The default
        // written here may be replaced later by _restore_fields or by a preset.
        bind(c.field, std::make_unique<EntryField>(entry));
        set_field(c.field, c.value);
        tip(caption, c.caption);
        tip(entry, c.caption);
        const int index = static_cast<int>(i);
        // Integer division gives the row and the remainder the column: index 4 (Delay before)
        // lands in row 0, column 4, index 5 (Delay after) in row 1, column 0, and index 9 (kbps)
        // in row 1, column 4.
        grid(g, cell, index / 5, index % 5, W, {0, 18, 0, 1});
    }
    _build_paths(g);
    _build_right_col(g);
    grid(main, box, 3, 0, EW, {0, 0, 0, 4});
}

// Lays out an inner grid of its own with caption, control and side button in columns 0, 1 and 2,
// so the wide controls do not stretch the columns of the entry cells above.
void App::_build_paths(QGridLayout* settings) {
    auto* paths = new QFrame;
    auto* g = make_grid(paths);
    auto caption = [g](int row, const char* text, const char* help) {
        auto* label = new QLabel(text);
        grid(g, label, row, 0, W, {0, 6, 1, 1});
        if (help) tip(label, help);
        return label;
    };
    auto control = [g](int row, QWidget* w) { grid(g, w, row, 1, W, {0, 0, 1, 1}); };
    auto side_button = [g](int row, QPushButton* b) { grid(g, b, row, 2, W, pad(6, 1)); };

    caption(0, "Voice", "Voice");
    // The menu stays empty until _scan_voices fills it. A stored voice is written to the field
    // before that, by _restore_fields, and may then still be a model path instead of a menu label.
    cb_voice = new Choice(false);
    cb_voice->setObjectName("cb_voice");
    cb_voice->setMinimumContentsLength(55);
    bind("voice", std::make_unique<ChoiceField>(cb_voice));
    tip(cb_voice, "Voice");
    control(0, cb_voice);
    side_button(0, button("Rescan", handler(&App::_scan_voices)));

    caption(1, "Output folder", "Output folder");
    auto* outdir = new QLineEdit;
    outdir->setObjectName("outdir");
    outdir->setFixedWidth(chars_wide(outdir, 58));
    bind("outdir", std::make_unique<EntryField>(outdir));
    // The default is an "output" folder under HERE; a non-empty stored "outdir" replaces it in
    // _restore_fields.
    set_field("outdir", base::display(HERE / "output"));
    control(1, outdir);
    side_button(1, button("Browse", handler(&App::_browse_outdir)));

    caption(2, "Cover art", "Cover art");
    cb_art = new Choice(true);
    cb_art->setObjectName("cb_art");
    cb_art->setMinimumContentsLength(55);
    QStringList choices;
    for (const auto& path : setup::artwork_choices())
        choices << qs(base::display(path));
    cb_art->setValues(choices);
    bind("artwork", std::make_unique<ChoiceField>(cb_art));
    // A missing key and an empty stored value are treated alike: both fall back to the default
    // artwork, and if none is found the field is set to empty text. This fallback is settled here,
    // so "artwork" does not appear in RESTORED.
    std::string artwork = config_text(cfg, "artwork").value_or("");
    if (artwork.empty()) {
        if (const auto found = setup::default_artwork()) artwork = base::display(*found);
    }
    set_field("artwork", artwork);
    control(2, cb_art);
    side_button(2, button("Browse", handler(&App::_browse_artwork)));

    auto* group_by = caption(3, "Group by", "Group by");
    (void)group_by;
    auto* radios = new QFrame;
    auto* h = new QHBoxLayout(radios);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    // The stored mode is handed to the field at construction, with "drill" standing in when the
    // key is absent. Each button added below then stands for one of the values, so the stored
    // strings must keep matching the middle column of modes.
    auto album = std::make_unique<RadioField>(config_text(cfg, "album_mode").value_or("drill"));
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
    // Ownership passes to the binding here, so every button must have been added before this line;
    // album is null afterwards.
    bind("album_mode", std::move(album));
    control(3, radios);

    // Row 2 lies below the two rows of entry cells, and the span of five columns matches their
    // width.
    grid(settings, paths, 2, 0, W, {}, 1, 5);
}

// Stacks the help panel above the theme choice and sits in column 5 across rows 0 to 2, beside
// both the entry cells and the path rows.
void App::_build_right_col(QGridLayout* settings) {
    right_col = new QFrame;
    right_col->setObjectName("right_col");
    auto* v = new QVBoxLayout(right_col);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* how = panel("How it works", "Panel.TLabelframe");
    auto* hg = make_grid(how, 6);
    lbl_steps = new QLabel(STEPS);
    lbl_steps->setObjectName("lbl_steps");
    // A QLabel otherwise guesses whether its text is rich text. Plain text guarantees that the
    // line breaks and indents of STEPS are shown as written.
    lbl_steps->setTextFormat(Qt::PlainText);
    lbl_steps->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid(hg, lbl_steps, 0, 0, NW);
    v->addWidget(how, 0, Qt::AlignLeft);

    auto* row = new QFrame;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    auto* caption = new QLabel("Theme");
    tip(caption, "Theme");
    h->addWidget(caption);
    h->addSpacing(8);
    auto theme = std::make_unique<RadioField>(config_text(cfg, "theme").value_or("light"));
    // std::pair deduces its types by value, so the literals decay to const char* and both pairs
    // have the same type despite their different lengths. The braced list needs that to compile.
    for (const auto& [text, value] : {std::pair{"Light", "light"}, std::pair{"Dark", "dark"}}) {
        auto* rb = new QRadioButton(text);
        rb->setObjectName(QString("rb_") + value);
        // Unlike the album buttons, these carry a callback, so the theme changes at once. It goes
        // through run_guarded just as the clicks made by button() do.
        theme->add(rb, value, [this] { run_guarded("handler", [this] { _toggle_theme(); }); });
        tip(rb, "Theme");
        h->addWidget(rb);
        h->addSpacing(10);
    }
    bind("theme", std::move(theme));
    v->addSpacing(6);
    v->addWidget(row, 0, Qt::AlignLeft);
    // The trailing stretch absorbs spare height and keeps the panel and the theme row together at
    // the top.
    v->addStretch(1);

    grid(settings, right_col, 0, 5, NE, {18, 0, 0, 0}, 3, 1);
}

void App::_build_queue(QGridLayout* main) {
    auto* box = panel("Create Lesson Files", "Panel.TLabelframe");
    auto* g = make_grid(box, 8);
    g->setColumnStretch(0, 1);
    // Row 1 holds the job list, so the height that the main grid gives this panel goes to the list
    // and not to the button bar.
    g->setRowStretch(1, 1);

    auto* bar = new QFrame;
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    b_add = button("Add", handler(&App::_add_job));
    b_add->setObjectName("b_add");
    set_style(b_add, "Idle.TButton");
    tip(b_add, "Add");
    h->addWidget(b_add);
    h->addSpacing(4);
    b_remove = button("Remove", handler(&App::_remove_job));
    b_remove->setObjectName("b_remove");
    h->addWidget(b_remove);
    h->addSpacing(4);
    b_clear = button("Clear", handler(&App::_clear_jobs));
    b_clear->setObjectName("b_clear");
    h->addWidget(b_clear);
    b_render = button("Render all", handler(&App::_render_all));
    b_render->setObjectName("b_render");
    set_style(b_render, "Idle.TButton");
    tip(b_render, "Render all");
    h->addSpacing(12);
    h->addWidget(b_render);
    h->addStretch(1);
    grid(g, bar, 0, 0, EW, {0, 0, 0, 4});

    auto* list = new QueueList(24);
    list->setObjectName("tree");
    // A Qt view does not take ownership of its model, so the queue is created with the window as
    // its parent.
    queue = new JobQueue(this);
    queue->setObjectName("queue");
    list->setModel(queue);
    // Widths can be set only once the model is attached: before that the header has no sections,
    // and setting a width on a missing section does nothing.
    for (int i = 0; i < static_cast<int>(JobQueue::COLUMNS.size()); ++i)
        list->setColumnWidth(i, JobQueue::COLUMNS[static_cast<size_t>(i)].width);
    list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Without this the last column would stretch to fill the view and ignore the width given to it
    // above.
    list->header()->setStretchLastSection(false);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    // Lets the view measure one row and reuse its height for the others, which holds only while
    // every row is equally tall.
    list->setUniformRowHeights(true);
    // Several jobs can be selected at once with Ctrl or Shift, so code that works on the selection
    // has to expect more than one row.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tree = list;
    grid(g, list, 1, 0, NSEW);

    grid(main, box, 4, 0, NSEW, {0, 0, 0, 6});
}

void App::_build_transfer(QGridLayout* main) {
    auto* box = panel("Transfer to Phone", "Panel.TLabelframe");
    auto* g = make_grid(box, 8);
    grid(g, new QLabel("VLC IP"), 0, 0, NW, {4, 4, 2, 0});
    auto* ip = new QLineEdit;
    ip->setObjectName("vlc_ip");
    ip->setFixedWidth(chars_wide(ip, 18));
    bind("vlc_ip", std::make_unique<EntryField>(ip));
    // With no stored address the field starts empty. It is filled here directly, which is why
    // "vlc_ip" is not among the RESTORED keys.
    set_field("vlc_ip", config_text(cfg, "vlc_ip").value_or(""));
    grid(g, ip, 0, 1, NW, pad(4));

    b_find = button("Find phone", handler(&App::_find_phone));
    b_find->setObjectName("b_find");
    set_style(b_find, "Idle.TButton");
    tip(b_find, "Find phone");
    grid(g, b_find, 0, 2, NW, pad(4));

    b_send = button("Send to VLC", handler(&App::_send));
    b_send->setObjectName("b_send");
    set_style(b_send, "Send.TButton");
    // Sending starts out disabled, and nothing in this builder enables it. The tip is kept in
    // send_tip_ so that it stays reachable after the build.
    b_send->setEnabled(false);
    send_tip_ = tip(b_send, "Send to VLC");
    grid(g, b_send, 0, 3, NW, pad(4));

    // It shares the row with the entry and the buttons but sits at the
    // bottom of the row, under them; the row's height comes from the QR block.
    auto* link = new LinkLabel("If you like this app, Buy me a coffee", [this] {
        run_guarded("handler", [this] { desktop->open_url(std::string(COFFEE_URL)); });
    });
    link->setObjectName("coffee");
    link->setFont(ui_font(12, false, true));
    link->setStyleSheet("QLabel { color: #14487a; }");
    tip(link, "Coffee");
    coffee = link;
    grid(g, link, 0, 0, SW, {4, 4, 0, 2}, 1, 4);

    // The empty column 4 takes the spare width, keeping the entry, the buttons and the link at the
    // left and the QR block at the right edge.
    g->setColumnStretch(4, 1);
    grid(g, _build_qr_block(), 0, 5, E);
    grid(main, box, 5, 0, EW, {0, 0, 0, 6});
}

// Builds one cell per entry of VLC_LINKS, side by side in row 1 under a heading that spans two
// columns. A link whose code cannot be drawn still gets a cell, with text in place of the picture,
// so the layout keeps its shape.
QWidget* App::_build_qr_block() {
    auto* block = new QFrame;
    block->setObjectName("qr_block");
    auto* g = make_grid(block);
    auto* heading = new QLabel("Install VLC on phone");
    set_style(heading, "LessonLbl.TLabel");
    tip(heading, "QR");
    grid(g, heading, 0, 0, CENTER, {0, 0, 0, 4}, 1, 2);
    int col = 0;
    for (const auto& [name, url] : VLC_LINKS) {
        auto* cell = new QFrame;
        auto* v = new QVBoxLayout(cell);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        const QImage image = qr_image(url);
        // A null image means no QR code could be produced for this link. Both branches give their
        // label the same object name, so a lookup by "qr_" plus the link's name works either way.
        if (!image.isNull()) {
            _qr_images.push_back(QPixmap::fromImage(image));
            auto* picture = new QLabel;
            picture->setObjectName(QString("qr_") + qs(name));
            picture->setPixmap(_qr_images.back());
            tip(picture, "QR");
            v->addWidget(picture, 0, Qt::AlignHCenter);
            v->addWidget(new QLabel(qs(name)), 0, Qt::AlignHCenter);
        } else {
            auto* text = new QLabel(qs(name) + "\nInstall libqrencode\nto show a QR code");
            text->setObjectName(QString("qr_") + qs(name));
            text->setAlignment(Qt::AlignCenter);
            tip(text, "QR");
            v->addWidget(text, 0, Qt::AlignHCenter);
            // Only noted here, because the log pane does not exist yet: _build_log runs after
            // this. _load_data reads the flag later and writes the message.
            _qr_missing = true;
        }
        grid(g, cell, 1, col++, CENTER, pad(10));
    }
    return block;
}

// Creates one bar per kind of background task, stacked in a frame without margins or spacing of
// its own.
void App::_build_tasks(QGridLayout* main) {
    auto* box = new QFrame;
    box->setObjectName("tasks");
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    const auto bar = [&](const char* name, Task kind) {
        // The kind is captured by value because the cancel callback outlives this call, whereas
        // the outer lambda may capture by reference since it runs only inside this method. The
        // tasks member is looked up when the callback runs, not now.
        auto* b = new TaskBar(name, [this, kind] { tasks->cancel(kind); });
        v->addWidget(b);
        return b;
    };
    render_bar = bar("render", Task::render);
    install_bar = bar("install", Task::install);
    voice_bar = bar("voice_download", Task::voice);
    upload_bar = bar("upload", Task::upload);
    grid(main, box, 6, 0, EW);
}

void App::_build_log(QGridLayout* main) {
    auto* pane = new LogPane(13);
    pane->setObjectName("log");
    // Long lines run on past the right edge instead of wrapping, so each log line takes exactly
    // one row. Both scroll bars are hidden further down.
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setReadOnly(true);
    // Must follow setReadOnly, which sets the interaction flags itself and would overwrite these.
    // Keyboard selection is added so that log text can also be marked and copied without a mouse.
    pane->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    log = pane;
    grid(main, pane, 7, 0, NSEW);
}

// Overrides the defaults written by the builders with values from the settings file. A key that is
// absent or stored as empty text leaves the default standing: with an empty "mins" the field still
// shows "5". Nothing is checked here, so a stored value reaches its field as it is.
void App::_restore_fields() {
    for (const char* key : RESTORED) {
        const auto stored = config_text(cfg, key);
        if (stored && !stored->empty()) set_field(key, *stored);
    }
}

// ---- Browse handlers

void App::_browse_wordlists() {
    const auto path =
        desktop->open_file(this, "Select wordlists.json", {{"JSON", "*.json"}, {"All", "*"}});
    // A cancelled dialog returns no path and leaves both the field and the loaded data as they
    // were.
    if (!path) return;
    set_field("wordlists", *path);
    // _load_data reads its path from the field, so the field has to be written first. If loading
    // fails, the field keeps the new path while the earlier lesson data stays in use.
    _load_data();
}

void App::_browse_artwork() {
    const auto path =
        desktop->open_file(this, "Cover art", {{"Images", "*.jpg *.jpeg *.png"}, {"All", "*"}});
    if (!path) return;
    set_field("artwork", *path);
    QStringList choices = cb_art->values();
    const QString chosen = QString::fromStdString(*path);
    // A file from outside the offered artwork is added to the menu, and the check keeps one that
    // is picked again from being listed twice.
    if (!choices.contains(chosen)) {
        choices << chosen;
        cb_art->setValues(choices);
    }
}

void App::_browse_outdir() {
    const auto path = desktop->choose_folder(this, "Output folder");
    // This handler starts no voice scan, although _scan_voices also searches the output folder;
    // Rescan does that.
    if (path) set_field("outdir", *path);
}

void App::_manual_install() {
    _start_install();
}

}  // namespace gui
