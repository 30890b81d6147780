/*
 * Encodes text with libqrencode and paints each dark module as a square of pixels on a white
 * greyscale image.
 */
#include "orvy_gui/widgets/qr.h"

#include <algorithm>
#include <string>

#include <qrencode.h>

namespace gui {

namespace {

constexpr int QUIET_ZONE = 2;  // modules

}  // namespace

QImage qr_image(std::string_view text, int scale) {
    if (scale < 1) return {};
    // The encoder reads up to a null, which a string_view may lack.
    const std::string data(text);
    // Version 0 lets the library choose the smallest symbol that fits; the last 1 keeps upper and
    // lower case apart.
    QRcode* code = QRcode_encodeString(data.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code) return {};
    const int modules = code->width;
    // With 21 modules and scale 2: (21 + 4) * 2 = 50 pixels.
    const int side = (modules + 2 * QUIET_ZONE) * scale;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            if (!(code->data[y * modules + x] & 1)) continue;  // bit 0: a dark module
            for (int dy = 0; dy < scale; ++dy) {
                uchar* line = image.scanLine((y + QUIET_ZONE) * scale + dy);
                std::fill_n(line + (x + QUIET_ZONE) * scale, scale, uchar(0));
            }
        }
    }
    QRcode_free(code);
    return image;
}

}  // namespace gui
