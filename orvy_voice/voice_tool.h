// The orvy_voice tool's run: one lesson of the club's data, with a preset and
// optionally a voice, to a WAV and/or an MP3 file; or a listing of a class's
// presets; or a dry run that prints the cards and their spoken text.
#pragma once

#include <ostream>

#include "base/options.h"

namespace voice {

// The tool's option parser ("orvy_voice" and its options).
base::ArgParser voice_tool_parser();

// Runs the tool with parsed options, printing progress and listings on `out`
// and the errors it reports itself ("error: ...") on `err`. Returns the exit
// status; failures it does not report itself are thrown.
int run_voice_tool(const base::Args& args, std::ostream& out, std::ostream& err);

}  // namespace voice
