// orvy_gui: the Ditmark desktop application. Its own options are --help and
// --version, which answer without a display; anything else goes to Qt.
#include <iostream>
#include <string_view>

#include "orvy_gui/window.h"
#include "orvy_setup/folders.h"

// The program's own options are answered and the process ends with 0 before gui::run is reached;
// its return value is otherwise the exit status.
int main(int argc, char** argv) {
    // An option counts only when it is the sole argument: "orvy_gui --version" has argc 2 and is
    // compared below, while "orvy_gui --version -platform x" has argc 4, gives an empty option and
    // goes to gui::run with all its arguments.
    const std::string_view option = argc == 2 ? argv[1] : "";
    if (option == "--version") {
        std::cout << setup::APP_NAME << " " << setup::APP_VERSION << " (" << setup::build_kind()
                  << ")\n";
        return 0;
    }
    if (option == "-h" || option == "--help") {
        std::cout << "usage: orvy_gui [-h] [--version] [Qt options]\n"
                     "\n"
                     "The Ditmark window: pick a lesson of the TORVEK club, render it as a\n"
                     "tagged MP3 file with Morse and spoken answers, and send the files to\n"
                     "the VLC app on a phone over WiFi.\n"
                     "\n"
                     "options:\n"
                     "  -h, --help  show this help message and exit\n"
                     "  --version   show the program's version and exit\n"
                     "\n"
                     "Other options are Qt's own, such as -platform NAME.\n";
        return 0;
    }
    return gui::run(argc, argv);
}
