// The program's two colour palettes, as "#rrggbb" texts and without Qt: the
// window's style sheet is made from them (orvy_gui/widgets/styles.h), and a lesson's
// timeline takes its colours from them both where the window draws it and in
// the SVG picture (timeline_svg.h), which uses the light one.
#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "orvy_voice/lesson_layout.h"

namespace voice {

// Colour roles.
struct Palette {
    const char* bg;       // window and panel background; the timeline's background
    const char* text;     // ordinary text; the timeline's lines and labels
    const char* accent;   // panel titles, emphasised captions, title, coffee link
    const char* field;    // entry and list background, plain buttons
    const char* emph;     // emphasised drop-downs; plain buttons under the pointer
    const char* log_bg;   // log pane and release-notes background
    const char* log_fg;   // log pane and release-notes text
    const char* go;       // highlighted button
    const char* go_hi;    // highlighted button under the pointer
    const char* send;     // Send to VLC before the first highlighting
    const char* send_hi;  // the same under the pointer
    const char* failed;   // log lines of work that failed
};

inline constexpr std::array<std::pair<std::string_view, Palette>, 2> THEMES = {{
    {"light",
     {"#f0f0f0", "#1a1a1a", "#14487a", "#ffffff", "#eef4fb", "#ffffff", "#1a1a1a", "#1f7a34",
      "#249140", "#14487a", "#1a5c9b", "#b3261e"}},
    {"dark",
     {"#2b2b2b", "#e8e8e8", "#7fb3e8", "#3c3f41", "#33404d", "#1e1e1e", "#d8d8d8", "#2e9c4a",
      "#36b356", "#3d7fbf", "#4a92d8", "#ff8a80"}},
}};

// The palette of that name; the light palette for any other name.
const Palette& palette(std::string_view name);

// The colour of a kind of timeline piece: Morse as the highlighted button,
// the voice as Send to VLC under the pointer, pauses as a field.
const char* piece_colour(const Palette& p, PieceKind kind);

}  // namespace voice
