/*
 * Keeps a preset's name and six editable values in step, in both directions. Choosing a name
 * writes the preset's values into the inputs; writing into an input works out the name again and
 * emits changed(). The inputs themselves are the only store: values() reads their texts each time,
 * and nothing is parsed or checked here. Every path ends in show_name(), so the name follows from
 * the values and not from the last choice.
 */
#include "orvy_gui/panels/band_row.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QVBoxLayout>

#include "morse_render/conditions.h"
#include "orvy_gui/jobs/band.h"
#include "orvy_gui/panels/parts.h"
#include "orvy_gui/widgets/fields.h"
#include "orvy_gui/widgets/help.h"
#include "orvy_gui/widgets/widgets.h"

namespace gui {

namespace {

// Widths in characters: the Band choice, a choice of levels, a number, the
// stations' list and the pitch range.
constexpr int BAND_CHARS = 8;
constexpr int LEVEL_CHARS = 5;
constexpr int NUMBER_CHARS = 4;
constexpr int STATIONS_CHARS = 26;
constexpr int PITCH_CHARS = 8;

}  // namespace

// Builds the inputs first, then lays them out, and fills them last.
BandRow::BandRow(const BandSettings& initial, QObject* parent) : QObject(parent) {
    band_ = new Choice(false);
    band_->setObjectName("cb_band");
    QStringList names;
    for (const morse::ConditionPreset& preset : morse::condition_presets())
        names << qs(preset.name);
    band_->setValues(names);
    band_->setFixedWidth(chars_wide(band_, BAND_CHARS));
    // Only `chosen` is connected for the name, not `written` as for the other choices, so the name
    // that show_name() writes does not come back through `edited`.
    connect(band_, &Choice::chosen, this, [this] { choose(band_->text().toStdString()); });

    // Any value written, by the user or by code.
    const auto edited = [this] {
        // The name is brought up to date before changed() goes out, so listeners find the row
        // consistent.
        show_name();
        emit changed();
    };
    const auto choice = [this, edited](const char* name, const QStringList& values, int chars) {
        auto* c = new Choice(true);
        c->setObjectName(name);
        c->setValues(values);
        c->setFixedWidth(chars_wide(c, chars));
        connect(c, &Choice::written, this, edited);
        return c;
    };
    const auto entry = [this, edited](const char* name, int chars) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        e->setFixedWidth(chars_wide(e, chars));
        connect(e, &QLineEdit::textChanged, this, edited);
        return e;
    };
    snr_ = choice("cb_snr", {OFF, "20", "10", "3", "-3"}, LEVEL_CHARS);
    qsb_depth_ = entry("qsb_depth", NUMBER_CHARS);
    qsb_period_ = entry("qsb_period", NUMBER_CHARS);
    crackles_ = entry("crackles", NUMBER_CHARS);
    pitch_ = choice("cb_pitch", {OFF, "400-900", "500-800", "300-1000"}, PITCH_CHARS);
    stations_ = entry("qrm", STATIONS_CHARS);

    // Two lines read as sentences: "Band [Poor] S/N [3] dB  Fading [15] dB
    // every [5] s  Crackles [4] /s", then the stations and the pitch range.
    box_ = new QFrame;
    auto* lines = new QVBoxLayout(box_);
    lines->setContentsMargins(0, 2, 0, 2);
    lines->setSpacing(2);
    // Each call appends a row to the box; the rows appear in the order of the calls.
    const auto line = [lines] {
        auto* h = new QHBoxLayout;
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        lines->addLayout(h);
        return h;
    };
    // The gap sets one group apart from the one before. The first label of a row and the units go
    // without it, so that "dB" stays close to its input.
    const auto label = [](QHBoxLayout* h, const char* text, Help help, bool gap_before = true) {
        if (gap_before) h->addSpacing(10);
        auto* l = new QLabel(text);
        set_help(l, help);
        h->addWidget(l);
    };
    const auto input = [](QHBoxLayout* h, QWidget* w, Help help) {
        set_help(w, help);
        h->addWidget(w);
    };
    QHBoxLayout* first = line();
    label(first, "Band", Help::band, false);
    input(first, band_, Help::band);
    label(first, "S/N", Help::snr);
    input(first, snr_, Help::snr);
    label(first, "dB", Help::snr, false);
    label(first, "Fading", Help::qsb_depth);
    input(first, qsb_depth_, Help::qsb_depth);
    // Carries the help of the period, not the depth, as it leads into the period's input.
    label(first, "dB every", Help::qsb_period, false);
    input(first, qsb_period_, Help::qsb_period);
    label(first, "s", Help::qsb_period, false);
    label(first, "Crackles", Help::crackles);
    input(first, crackles_, Help::crackles);
    label(first, "/s", Help::crackles, false);
    // Takes up the spare width, which keeps the inputs together at the left.
    first->addStretch(1);
    QHBoxLayout* second = line();
    label(second, "Stations", Help::stations, false);
    input(second, stations_, Help::stations);
    label(second, "Pitch", Help::pitch_range);
    input(second, pitch_, Help::pitch_range);
    label(second, "Hz", Help::pitch_range, false);
    second->addStretch(1);
    // Has to come after all inputs exist: each text written runs `edited`, and that reads every
    // input through values().
    set_values(initial);
}

BandSettings BandRow::values() const {
    // The values are given by position, in the order BandSettings takes them: crackles come before
    // fading, unlike on the screen.
    return {snr_->text().toStdString(),       crackles_->text().toStdString(),
            qsb_depth_->text().toStdString(), qsb_period_->text().toStdString(),
            stations_->text().toStdString(),  pitch_->text().toStdString()};
}

// Inputs are written one after another, so changed() may go out several times, with a mix of old
// and new values in between. A listener sees the complete set only after the last one.
void BandRow::set_values(const BandSettings& values) {
    const auto show = [](auto* input, const std::string& text) {
        // An input that already shows the text is left alone, which keeps the user's cursor and
        // selection in it.
        if (input->text() != qs(text)) input->setText(qs(text));
    };
    show(snr_, values.snr);
    show(crackles_, values.crackles);
    show(qsb_depth_, values.qsb_depth);
    show(qsb_period_, values.qsb_period);
    show(stations_, values.qrm);
    show(pitch_, values.pitch_range);
    // Needed when no input differed and `edited` never ran, as when the chosen preset's values
    // were already shown.
    show_name();
}

void BandRow::choose(const std::string& name) {
    // Starts from the current values, so what the preset does not set stays as the user has it.
    set_values(with_band_preset(values(), name));
}

void BandRow::show_name() {
    const QString name = qs(band_name(values()));
    if (band_->text() != name) band_->setText(name);
}

}  // namespace gui
