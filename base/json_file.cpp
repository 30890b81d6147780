#include "base/json_file.h"

#include "base/errors.h"
#include "base/files.h"

namespace base {

namespace {

// True when arrays and objects nest deeper than `limit` anywhere in the text.
// Brackets inside strings do not count; malformed text is left to the parser.
// The parser itself would accept any depth, so this runs first.
bool nested_deeper_than(std::string_view text, int limit) {
    int depth = 0;
    bool in_string = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

Json parse_json(std::string_view text, const std::string& what) {
    if (nested_deeper_than(text, MAX_JSON_DEPTH))
        throw ValueError(what + " is nested too deeply (more than " +
                         std::to_string(MAX_JSON_DEPTH) + " levels)");
    try {
        return Json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw ValueError("malformed JSON in " + what + ": " + e.what());
    }
}

Json read_json(const std::filesystem::path& path) {
    return parse_json(read_file(path), display(path));
}

void write_json_atomic(const std::filesystem::path& path, const Json& value, int indent) {
    write_file_atomic(path, value.dump(indent, ' ', true) + "\n");
}

}  // namespace base
