// The Band rows of the Settings panel: a choice of named band conditions
// (Clean, Good, Fair, Poor, Contest) and the values each stands for, which
// the user may change: S/N, fading depth and period, crackles, the other
// stations and the pitch range. The choice shows the name of the preset the
// values match, or Custom.
#pragma once

#include <QObject>

#include "orvy_gui/settings/values.h"

class QFrame;
class QLineEdit;

namespace gui {

class Choice;

class BandRow : public QObject {
    Q_OBJECT
  public:
    // The inputs showing `initial`.
    BandRow(const BandSettings& initial, QObject* parent);

    // The row's two lines, read as sentences: the Band choice, S/N, fading
    // and crackles; the stations and the pitch range.
    QFrame* box() const { return box_; }

    BandSettings values() const;
    // Shows `values`; emits changed() when that changes what values() gives.
    void set_values(const BandSettings& values);

  signals:
    // A value of values() changed, by the user or by code.
    void changed();

  private:
    // The user picked a name: its values, the pitch range kept.
    void choose(const std::string& name);
    // Shows the name of what the values are.
    void show_name();

    Choice* band_;
    Choice* snr_;
    QLineEdit* qsb_depth_;
    QLineEdit* qsb_period_;
    QLineEdit* crackles_;
    Choice* pitch_;
    QLineEdit* stations_;
    QFrame* box_;
};

}  // namespace gui
