// The orvy_voice tool's run: one lesson of the club's data, with a preset and
// optionally a voice, to a WAV and/or an MP3 file; or a listing of a class's
// presets; or a dry run that prints the cards and their spoken text.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "base/options.h"

namespace voice {

// The tool's option parser ("orvy_voice" and its options).
base::ArgParser voice_tool_parser();

// What is wrong with options that the parser cannot check itself (a
// --loudness that is neither off nor a number in its range), as the text of
// a usage error; none when they are right.
std::optional<std::string> voice_tool_usage_problem(const base::Args& args);

// Runs the tool with parsed options, printing progress and listings on `out`
// and the errors it reports itself ("error: ...") on `err`. Returns the exit
// status; failures it does not report itself are thrown.
int run_voice_tool(const base::Args& args, std::ostream& out, std::ostream& err);

}  // namespace voice
