// JSON files read into nlohmann::ordered_json (key order kept as in the file).
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>

namespace base {

using Json = nlohmann::ordered_json;

// Parses a JSON text; ValueError naming `what` when it is malformed.
Json parse_json(std::string_view text, const std::string& what);
// Reads and parses a JSON file; IOError when it cannot be read, ValueError when malformed.
Json read_json(const std::filesystem::path& path);
// Writes `value` with the given indentation, non-ASCII as \u escapes, through
// a temporary file and a rename.
void write_json_atomic(const std::filesystem::path& path, const Json& value, int indent = 2);

}  // namespace base
