// orvy_gui: the Ditmark desktop application. It takes no options.
#include "orvy_gui/window.h"

int main(int argc, char** argv) {
    return gui::run(argc, argv);
}
