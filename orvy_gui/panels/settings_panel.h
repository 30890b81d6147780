// The Settings panel: the number fields (speeds, minutes, tone, delays,
// gains or the voice balance, voice rate, bitrate), Loudness and Keep-alive,
// the band conditions (BandRow), the Voice with its scan for models, the Output folder, the Cover
// art, Group by, the "How it works" steps and the Theme.
#pragma once

#include <QObject>
#include <array>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "orvy_gui/settings/values.h"

class QFrame;
class QGridLayout;
class QGroupBox;
class QLineEdit;

namespace gui {

class BandRow;
class Choice;
class Context;
class RadioGroup;
struct PresetFill;

class SettingsPanel : public QObject {
    Q_OBJECT
  public:
    // Every input with its built-in default.
    SettingsPanel(Context& ctx, QObject* parent);

    QGroupBox* box() const { return box_; }

    // The numbers as typed and the chosen voice's model path (voice_path()).
    LessonSettings values() const;
    // Shows `values`; a voice is shown as given (a model path turns into its
    // label at the next scan_voices()).
    void set_values(const LessonSettings& values);
    OutputSettings output() const;
    void set_output(const OutputSettings& output);
    // The palette chosen: "light" or "dark".
    std::string theme() const;
    void set_theme(const std::string& name);

    // The user's writes to the values a preset fills count from now on.
    void watch_edits();
    // The names of the preset's values ("wpm", "fwpm", "freq",
    // "delay_before", "delay_after") the user has written since the last fill.
    const std::set<std::string>& edited() const { return touched_; }
    // Shows a preset's values; unless forced, the ones the user edited stay
    // (with a log line naming them). Forced, the edits are forgotten.
    void apply_preset(const PresetFill& fill);
    // The values a preset fills, as shown, by name ("wpm", "fwpm", "freq",
    // "delay_before", "delay_after").
    ShownValues shown() const;
    // What `fill` shows where the user edited nothing: the preset's values,
    // or, with no preset, those shown now.
    ShownValues filled(const PresetFill& fill) const;
    // Shows `values` (those of shown()'s names it holds) over what is shown;
    // they count as the user's own, as they were.
    void show(const ShownValues& values);

    // The Voice menu's text: a label, or a model path before the first scan.
    std::string voice_label() const;
    // Looks for voice models (the voices folder, the program's folder, the
    // working folder and the output folder) and lists them in Voice; a model
    // path in the field turns into its label.
    void scan_voices();
    // The model path for a Voice menu label (the label shown when none is
    // given): the scanned path, else the label itself when something
    // exists there as a path; std::nullopt for an empty or unknown label.
    std::optional<std::string> voice_path() const;
    std::optional<std::string> voice_path(const std::string& label) const;

  signals:
    // A value of values() changed, by the user or by code.
    void changed();
    // The user chose a palette (theme() holds it).
    void theme_chosen();

  private:
    // With a Loudness, Voice balance in Voice gain's place and CW gain
    // greyed out (the gains are not used); off, the gains as they are.
    void show_gains();
    void build_paths(QGridLayout* settings);
    void build_right_col(QGridLayout* settings);
    void browse_artwork();
    void browse_outdir();

    Context& ctx_;
    QGroupBox* box_;
    // The number entries and their cells, in the order of NUMBER_CELLS.
    std::array<QLineEdit*, 11> numbers_{};
    std::array<QFrame*, 11> cells_{};
    // Loudness and Keep-alive, in the order of CHOICE_CELLS.
    std::array<Choice*, 2> choices_{};
    BandRow* band_;
    Choice* voice_;
    QLineEdit* outdir_;
    Choice* artwork_;
    RadioGroup* album_;
    RadioGroup* theme_;
    bool watching_ = false;
    std::set<std::string> touched_;
    // Voice menu label -> voice model path, in the order of the last scan.
    std::vector<std::pair<std::string, std::string>> voice_paths_;
};

}  // namespace gui
