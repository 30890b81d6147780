// orvy_setup: reports the state of an installation, installs or updates the
// lesson data, installs a voice model.
#include <iostream>

#include "base/errors.h"
#include "base/options.h"
#include "base/tool.h"
#include "orvy_setup/lesson_data.h"
#include "orvy_setup/status.h"
#include "orvy_setup/voices.h"

int main(int argc, char** argv) {
    base::ArgParser parser("orvy_setup", "Set up the TORVEK lesson data.");
    parser.flag({"--status"}, "report the lesson data, voices and components (without options too)")
        .flag({"--install"}, "download the club's lesson data and install or update it")
        .optional_value({"--voice"}, std::string(setup::DEFAULT_VOICE),
                        "download and install a voice model (the default voice without NAME)",
                        "NAME");
    const base::Args args = parser.parse_or_exit(argc, argv);

    return base::run_tool([&] {
        const bool install = args.flag("install");
        // Empty without --voice, which skips the voice install and, without --install too, selects
        // the status report.
        const std::string voice = args.text("voice", "");
        // Flushed per line, so progress shows at once even when the output goes to a pipe.
        const auto say = [](const std::string& line) { std::cout << line << '\n' << std::flush; };
        try {
            // The lesson data comes first; if it fails, the voice is not attempted and no status
            // is printed, even with --status.
            if (install) setup::install_data({}, say);
            if (!voice.empty()) setup::install_voice(voice, say);
        } catch (const base::Error& e) {
            std::cout.flush();
            std::cerr << "error: " << e.what() << "\n";
            return 1;
        }
        // Runs after the installs, so the report shows the state they leave.
        if (args.flag("status") || (!install && voice.empty())) setup::print_status(std::cout);
        return 0;
    });
}
