// Outside links that the window opens in the web browser or shows as QR codes.
// Nothing in the program fetches them.
#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace gui {

// The VLC app's store pages: label, link.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 2> VLC_LINKS = {{
    {"Apple", "https://apps.apple.com/app/vlc-media-player/id650377962"},
    {"Android", "https://play.google.com/store/apps/details?id=org.videolan.vlc"},
}};

// The maker's buy-me-a-coffee page.
inline constexpr std::string_view COFFEE_URL = "https://www.buymeacoffee.com/wexlor";

}  // namespace gui
