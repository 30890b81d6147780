/*
 * Looks a palette up by exact, case-sensitive name in the constant THEMES table, and picks a
 * piece's colour from a given palette.
 */
#include "orvy_voice/palette.h"

namespace voice {

const Palette& palette(std::string_view name) {
    for (const auto& [key, p] : THEMES) {
        if (key == name) return p;
    }
    return THEMES[0].second;
}

const char* piece_colour(const Palette& p, PieceKind kind) {
    switch (kind) {
        case PieceKind::morse:
            return p.go;
        case PieceKind::voice:
            return p.send_hi;
        case PieceKind::pause:
            break;
    }
    // Pauses end here.
    return p.field;
}

}  // namespace voice
