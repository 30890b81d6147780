// The Settings panel: the ten number fields (speeds, minutes, tone, delays,
// gains, voice rate, bitrate), the Voice with its scan for models, the
// Output folder, the Cover art, Group by, the "How it works" steps and the
// Theme.
#pragma once

#include <QObject>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QGridLayout;
class QGroupBox;

namespace gui {

class Context;

class SettingsPanel : public QObject {
    Q_OBJECT
  public:
    // Binds the fields of its inputs, each with its built-in default (the
    // stored cover art, group and theme already in place).
    SettingsPanel(Context& ctx, QObject* parent);

    QGroupBox* box() const { return box_; }

    // Looks for voice models (the voices folder, the program's folder, the
    // working folder and the output folder) and lists them in Voice; a model
    // path in the field turns into its label.
    void scan_voices();
    // The model path for a Voice menu label (the voice field's text when no
    // label is given): the scanned path, else the label itself when something
    // exists there as a path; std::nullopt for an empty or unknown label.
    std::optional<std::string> voice_path() const;
    std::optional<std::string> voice_path(const std::string& label) const;

  signals:
    // The user chose a palette (the field "theme" holds it).
    void theme_chosen();

  private:
    void build_paths(QGridLayout* settings);
    void build_right_col(QGridLayout* settings);
    void browse_artwork();
    void browse_outdir();

    Context& ctx_;
    QGroupBox* box_;
    // Voice menu label -> voice model path, in the order of the last scan.
    std::vector<std::pair<std::string, std::string>> voice_paths_;
};

}  // namespace gui
