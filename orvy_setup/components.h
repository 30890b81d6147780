// The optional components that Ditmark relies on, and which of them this
// build lacks. Libraries are linked in, so only what is looked for at run time
// can be missing (the speech engine needs espeak-ng's data); install names are
// Debian packages.
//
//   for (const auto& c : setup::missing_packages()) print(c.install_name, c.reason);
//   print(setup::install_command(setup::missing_packages()));
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

struct Component {
    std::string_view identifier;    // what the program tests
    std::string_view install_name;  // the package that provides it
    std::string_view reason;        // what the user loses without it
};

inline constexpr std::array<Component, 5> REQUIRED = {{
    {"stdc++", "libstdc++6", "Morse audio generation"},
    {"piper", "espeak-ng-data", "spoken answers"},
    {"lame", "libmp3lame-dev", "MP3 encoding"},
    {"taglib", "libtag1-dev", "MP3 tags and cover art"},
    {"qrencode", "libqrencode-dev", "the VLC install QR codes"},
}};

// The rows of REQUIRED whose component is not available, in table order.
// Loads and initialises nothing; never fails.
std::vector<Component> missing_packages();

// "  {install name, in 12 columns} needed for {reason}": one report line.
std::string missing_line(const Component& component);

// One command that installs all of `missing`, followed by a rebuild of the
// program when a library is among them.
std::string install_command(const std::vector<Component>& missing);

}  // namespace setup
