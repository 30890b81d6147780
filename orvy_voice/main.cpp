// orvy_voice: renders one lesson with a preset and a voice to WAV or MP3.
#include <iostream>

#include "base/tool.h"
#include "orvy_voice/voice_tool.h"

int main(int argc, char** argv) {
    const base::ArgParser parser = voice::voice_tool_parser();
    const base::Args args = parser.parse_or_exit(argc, argv);
    if (const auto problem = voice::voice_tool_usage_problem(args))
        parser.exit_with_usage_error(*problem);
    return base::run_tool([&] { return voice::run_voice_tool(args, std::cout, std::cerr); });
}
