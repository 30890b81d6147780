#include "orvy_setup/components.h"

#include "orvy_voice/download/engine_status.h"

namespace setup {

namespace {

bool available(std::string_view identifier) {
    // espeak-ng's data is looked for at run time. LAME, TagLib and libqrencode
    // are linked in (a build without them stops at the configure step), and the
    // audio arithmetic is the program's own code.
    if (identifier == "piper") return voice::speech_engine_available();
    return true;
}

}  // namespace

std::vector<Component> missing_packages() {
    std::vector<Component> missing;
    for (const auto& component : REQUIRED)
        if (!available(component.identifier)) missing.push_back(component);
    return missing;
}

std::string missing_line(const Component& component) {
    std::string line = "  ";
    line.append(component.install_name);
    if (component.install_name.size() < 12) line.append(12 - component.install_name.size(), ' ');
    line.append(" needed for ");
    line.append(component.reason);
    return line;
}

std::string install_command(const std::vector<Component>& missing) {
    std::string command = "sudo apt-get install";
    bool rebuild = false;
    for (const auto& component : missing) {
        command.append(" ").append(component.install_name);
        // espeak-ng's data is found at run time; the libraries only by a new build.
        rebuild = rebuild || component.identifier != "piper";
    }
    if (rebuild) command.append(" && make release");
    return command;
}

}  // namespace setup
