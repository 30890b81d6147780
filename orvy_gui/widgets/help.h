// Hover help: the texts of the window's tooltips, one per kind of input.
// A widget gets its help through set_help(), which takes a Help, never a
// text key, so that help cannot be asked for that does not exist; each
// Help has its text (help_text's switch covers them all, which the compiler
// checks). Qt's own tooltip shows it, styled by the window's style sheet.
//
//   set_help(button, Help::render_all);
//   set_help(send, Help::send, "Nothing rendered yet: press Render all first.");
#pragma once

#include <QString>
#include <string>
#include <string_view>

class QWidget;

namespace gui {

enum class Help {
    minutes,
    wpm,
    farnsworth,
    tone,
    delay_before,
    delay_after,
    cw_gain,
    voice_gain,
    voice_rate,
    kbps,
    loudness,
    voice_balance,
    keep_alive,
    who,
    cls,
    content,
    lesson,
    preset,
    letters,
    voice,
    version,
    download,
    group_by,
    cover_art,
    output_folder,
    find_phone,
    send,
    add,
    render_all,
    qr,
    coffee,
    theme,
    band,
    snr,
    qsb_depth,
    qsb_period,
    crackles,
    pitch_range,
    stations,
    play,
};

// Every Help, for tests.
inline constexpr int HELP_COUNT = static_cast<int>(Help::play) + 1;

// The help text of `help`: lines as they stand.
std::string help_text(Help help);

// Makes `help`'s text the tooltip of `widget`, with `more` as a paragraph
// after it when not empty. A text laid in columns with spaces shows in a
// fixed-pitch font, so that its columns stay lined up.
void set_help(QWidget* widget, Help help, const QString& more = {});

}  // namespace gui
