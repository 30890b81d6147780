// orvy_gui: the Ditmark desktop application. Its only option is --version.
#include <iostream>
#include <string_view>

#include "orvy_gui/window.h"
#include "orvy_setup/folders.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << setup::APP_NAME << " " << setup::APP_VERSION << " (" << setup::build_kind()
                  << ")\n";
        return 0;
    }
    return gui::run(argc, argv);
}
