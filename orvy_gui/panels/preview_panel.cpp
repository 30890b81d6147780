/*
 * Lays out the timeline of one lesson and plays that lesson, keeping the picture, the position
 * text and the Play button in step. A change in the picker, the settings or the queue's selection
 * starts a timer, and its timeout draws the picture from the job that current_job() gives. Play
 * takes its job the same way, lays it out afresh and hands it to a Player, whose signals move the
 * position until on_finished() resets the panel. A change that falls due while a lesson plays is
 * only noted, and is laid out at the end.
 */
#include "orvy_gui/panels/preview_panel.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeView>
#include <string>

#include "base/errors.h"
#include "base/format.h"
#include "orvy_gui/audio/player.h"
#include "orvy_gui/jobs/job.h"
#include "orvy_gui/jobs/job_queue.h"
#include "orvy_gui/jobs/threads.h"
#include "orvy_gui/panels/context.h"
#include "orvy_gui/panels/lesson_picker.h"
#include "orvy_gui/panels/parts.h"
#include "orvy_gui/panels/queue_panel.h"
#include "orvy_gui/panels/settings_panel.h"
#include "orvy_gui/widgets/help.h"
#include "orvy_gui/widgets/styles.h"
#include "orvy_gui/widgets/timeline_view.h"
#include "orvy_gui/widgets/widgets.h"
#include "orvy_voice/lesson_data.h"
#include "orvy_voice/render_lesson.h"

namespace gui {

namespace {

// The legend's order. swatches_ is filled and repainted by the same index, so both follow this
// list.
constexpr voice::PieceKind KINDS[] = {voice::PieceKind::morse, voice::PieceKind::voice,
                                      voice::PieceKind::pause};

// A square of a piece's colour for the legend, outlined so that the pause's
// colour shows on the panel too.
QPixmap swatch(const Palette& p, voice::PieceKind kind) {
    QPixmap square(12, 12);
    square.fill(QColor(voice::piece_colour(p, kind)));
    QPainter painter(&square);
    painter.setPen(QColor(p.text));
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so 11 by 11
    // outlines pixels 0 to 11 of the square.
    painter.drawRect(0, 0, 11, 11);
    return square;
}

// The boundary between two cards as the strip shows it: a gap in Morse.
QPixmap boundary_swatch(const Palette& p) {
    QPixmap square = swatch(p, voice::PieceKind::morse);
    QPainter painter(&square);
    painter.setPen(boundary_colour(p));
    // Two lines side by side make a bar two pixels wide; running from 1 to 10 they leave the
    // outline at rows 0 and 11 whole.
    painter.drawLine(5, 1, 5, 10);
    painter.drawLine(6, 1, 6, 10);
    return square;
}

// Long enough to take a typed number in one go, short enough to feel immediate.
constexpr int DEBOUNCE_MS = 250;

}  // namespace

PreviewPanel::PreviewPanel(Context& ctx, const LessonPicker& picker, const SettingsPanel& settings,
                           const QueuePanel& queue, QObject* parent)
    : QObject(parent), ctx_(ctx), picker_(picker), queue_(queue) {
    box_ = panel("Preview");
    auto* g = tight_grid(box_, 6);
    g->setColumnStretch(2, 1);
    g->setRowStretch(3, 1);
    play_ = button("Play", [this] { play(); });
    play_->setObjectName("b_play");
    set_help(play_, Help::play);
    g->addLayout(with_margins(play_, QMargins(0, 0, 8, 0), Qt::AlignLeft | Qt::AlignVCenter), 0, 0,
                 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
    position_ = new QLabel;
    position_->setObjectName("lbl_position");
    g->addLayout(with_margins(position_, QMargins(0, 0, 8, 0), Qt::AlignLeft | Qt::AlignVCenter), 0,
                 1, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
    view_ = new TimelineView(palette("light"));
    view_->setObjectName("timeline");
    g->addLayout(with_margins(view_, QMargins(0, 2, 0, 0), Qt::AlignVCenter), 1, 0, 1, 3,
                 Qt::AlignVCenter);
    auto* legend = new QFrame;
    auto* keys = new QHBoxLayout(legend);
    keys->setContentsMargins(8, 0, 0, 0);
    keys->setSpacing(4);
    // The loops here and in apply_palette() index swatches_ by the position in KINDS, so a kind
    // added to one must be added to the other.
    static_assert(std::size(KINDS) == std::tuple_size_v<decltype(swatches_)>);
    for (size_t i = 0; i < std::size(KINDS); ++i) {
        const voice::PieceKind kind = KINDS[i];
        auto* square = swatches_[i] = new QLabel;
        square->setObjectName(QString("key_") + voice::kind_name(kind));
        keys->addWidget(square);
        keys->addWidget(new QLabel(voice::kind_name(kind)));
        keys->addSpacing(12);
    }
    boundary_swatch_ = new QLabel;
    boundary_swatch_->setObjectName("key_card");
    keys->addWidget(boundary_swatch_);
    keys->addWidget(new QLabel("card start"));
    keys->addStretch(1);
    g->addWidget(legend, 2, 0, 1, 3, Qt::AlignVCenter);
    // The legend's labels have no pixmaps until this call, which needs the view and all the labels
    // to exist.
    apply_palette(palette("light"));

    debounce_.setSingleShot(true);
    debounce_.setInterval(DEBOUNCE_MS);
    connect(&debounce_, &QTimer::timeout, this,
            [this] { run_guarded("handler", [this] { refresh_timeline(); }); });
    connect(&picker, &LessonPicker::changed, this, &PreviewPanel::schedule_timeline);
    connect(&settings, &SettingsPanel::changed, this, &PreviewPanel::schedule_timeline);
    // The list must have its model by now: setModel() gives a view a new selection model, and a
    // connection to the earlier one would hear nothing.
    connect(queue.list()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { schedule_timeline(); });
}

// Defined here because the header only declares LessonRenderer, and unique_ptr needs the whole
// type to delete it.
PreviewPanel::~PreviewPanel() = default;

bool PreviewPanel::playing() const {
    return player_ && player_->playing();
}

voice::LessonJob PreviewPanel::current_job() const {
    if (const QueuedJob* row = queue_.selected_job()) return row->lesson;
    return queue_.asked_lesson();
}

// Compares the data by pointer: a new data object gets a new renderer, and an existing player is
// handed the same data, so picture and sound come from one source.
voice::LessonRenderer& PreviewPanel::renderer() {
    if (!renderer_ || data_ != picker_.data()) {
        data_ = picker_.data();
        renderer_ = std::make_unique<voice::LessonRenderer>(data_);
        if (player_) player_->set_data(data_);
    }
    return *renderer_;
}

void PreviewPanel::schedule_timeline() {
    // Starting a running timer begins its wait again: changes at 0, 100 and 200 ms give one
    // layout, at 450 ms.
    debounce_.start();
}

void PreviewPanel::refresh_timeline() {
    // A direct call does the work of a waiting timeout, which would only lay out the same thing
    // again.
    debounce_.stop();
    if (playing()) {
        refresh_pending_ = true;
        return;
    }
    refresh_pending_ = false;
    try {
        const voice::LessonJob job = current_job();
        view_->set_timeline(renderer().timeline(job));
        position_->clear();
    } catch (const base::Error& e) {
        // A value being typed or a lesson that cannot be laid out: no picture,
        // and why, beside Play.
        view_->set_timeline({});
        position_->setText(qs(e.what()));
    }
}

void PreviewPanel::play() {
    if (playing()) {
        stop();
        return;
    }
    // The job is used after the try block, so it starts from the defaults and is replaced inside.
    voice::LessonJob job(voice::WINDOW_DEFAULTS);
    try {
        job = current_job();
        // Kept as a member because show_position() takes the total time and the number of cards
        // from it.
        playing_ = renderer().timeline(job);
    } catch (const base::Error& e) {
        ctx_.say(std::string("not played: ") + e.what());
        return;
    }
    // Made at the first Play. The call of renderer() above has already set data_, which the
    // constructor needs; later data reaches the player through renderer().
    if (!player_) {
        player_ = new Player(data_, ctx_.options.sound, this);
        connect(player_, &Player::position, this, &PreviewPanel::show_position);
        connect(player_, &Player::position, view_, &TimelineView::set_position);
        connect(player_, &Player::message, this, &PreviewPanel::on_message);
        connect(player_, &Player::finished, this, &PreviewPanel::on_finished);
    }
    // The picture may still be waiting for the timer, so it is set here to the very timeline that
    // will be heard.
    view_->set_timeline(playing_);
    player_->play(job);
    // Playing may not have started; the button then still reads Play.
    if (!player_->playing()) return;
    play_->setText("Stop");
    show_position(-1, 0);
}

void PreviewPanel::stop() {
    // The button's text is not touched here; on_finished() sets it back.
    if (player_) player_->stop();
}

void PreviewPanel::wait() {
    if (player_) player_->wait();
}

// A negative card means the lead-in. Cards count from 0, so card 2 of 24 reads "Card 3 of 24".
void PreviewPanel::show_position(int card, double seconds) {
    const QString at = qs(base::clock_text(seconds) + " / " + base::clock_text(playing_.seconds()));
    if (card < 0) {
        position_->setText("Lead-in   " + at);
        return;
    }
    position_->setText(QString("Card %1 of %2   ").arg(card + 1).arg(playing_.cards.size()) + at);
}

void PreviewPanel::on_message(const QString& line) {
    ctx_.say(line.toStdString());
    if (line == NO_AUDIO_OUTPUT) {
        // The button says why it plays nothing, for as long as the program runs.
        set_help(play_, Help::play, line + ".");
    }
}

void PreviewPanel::on_finished() {
    play_->setText("Play");
    view_->set_position(-1, -1);
    position_->clear();
    // Comes after the label is cleared, because the layout may write there why it failed.
    if (refresh_pending_) refresh_timeline();
}

void PreviewPanel::apply_palette(const Palette& p) {
    view_->set_palette(p);
    for (size_t i = 0; i < std::size(KINDS); ++i)
        swatches_[i]->setPixmap(swatch(p, KINDS[i]));
    boundary_swatch_->setPixmap(boundary_swatch(p));
}

}  // namespace gui
