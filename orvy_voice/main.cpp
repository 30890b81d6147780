// orvy_voice: renders one lesson with a preset and a voice to WAV or MP3.
#include <iostream>

#include "base/tool.h"
#include "orvy_voice/voice_tool.h"

int main(int argc, char** argv) {
    const base::Args args = voice::voice_tool_parser().parse_or_exit(argc, argv);
    return base::run_tool([&] { return voice::run_voice_tool(args, std::cout, std::cerr); });
}
