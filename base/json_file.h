// JSON files read into nlohmann::ordered_json (key order kept as in the file).
// Every JSON text from a file is parsed here, and only here, so that all of
// them share the nesting limit.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>

namespace base {

using Json = nlohmann::ordered_json;

// Arrays and objects nested deeper than this are refused. No file the system
// reads comes near it; a value nested tens of thousands deep would overflow
// the stack when it is copied or compared.
inline constexpr int MAX_JSON_DEPTH = 256;

// Parses a JSON text; ValueError "malformed JSON in {what}: line L, column
// C: {what was found and what was expected}" when it is malformed, and
// "{what} is nested too deeply (more than 256 levels)" when it nests arrays
// and objects deeper than MAX_JSON_DEPTH.
Json parse_json(std::string_view text, const std::string& what);
// The text of a JSON library exception without the library's own
// "[json.exception.kind.N] " prefix; any other text as it is.
std::string library_free(std::string_view library_text);
// Reads and parses a JSON file; IOError when it cannot be read, ValueError
// as parse_json() naming the file, and as read_file() when it holds more than
// MAX_TEXT_FILE_BYTES.
Json read_json(const std::filesystem::path& path);
// Writes `value` with the given indentation, non-ASCII as \u escapes, through
// replace_file().
void write_json_atomic(const std::filesystem::path& path, const Json& value, int indent = 2);

}  // namespace base
