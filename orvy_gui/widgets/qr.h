// QR codes for the window: the VLC app's store pages, scanned with a phone.
#pragma once

#include <QImage>
#include <string_view>

namespace gui {

// The QR code of `text` at error-correction level M, `scale` pixels per
// module, with a quiet zone of 2 modules on every side: black modules on
// white, (modules + 4) * scale pixels square. A null image when the text
// cannot be encoded (too long, scale below 1).
QImage qr_image(std::string_view text, int scale = 2);

}  // namespace gui
