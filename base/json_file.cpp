#include "base/json_file.h"

#include <algorithm>
#include <string>
#include <utility>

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

// nlohmann's description of a parse error without its own framing: the
// exception's id, its position (given again by the caller) and the bytes it
// last read, which may hold anything.
std::string parse_reason(const std::string& library_text) {
    std::string reason = library_text;
    if (const size_t at = reason.find(" - "); at != std::string::npos)
        reason.erase(0, at + 3);
    else if (const size_t colon = reason.find(": "); colon != std::string::npos)
        reason.erase(0, colon + 2);
    if (const size_t read = reason.find("; last read: '"); read != std::string::npos) {
        const size_t expected = reason.rfind("'; expected ");
        std::string tail = expected != std::string::npos && expected > read
                               ? reason.substr(expected + 1)
                               : std::string();
        reason.erase(read);
        reason += tail;
    }
    return reason;
}

// Line and column (in characters, from 1) of the byte at 1-based `byte`.
std::pair<size_t, size_t> line_and_column(std::string_view text, size_t byte) {
    const size_t end = std::min(std::max<size_t>(byte, 1), text.size() + 1) - 1;
    size_t line = 1, column = 1;
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return {line, column};
}

}  // namespace

std::string library_free(std::string_view library_text) {
    std::string text(library_text);
    if (text.starts_with("[json.exception.")) {
        if (const size_t end = text.find("] "); end != std::string::npos) text.erase(0, end + 2);
    }
    return text;
}

Json parse_json(std::string_view text, const std::string& what) {
    if (nested_deeper_than(text, MAX_JSON_DEPTH))
        throw ValueError(what + " is nested too deeply (more than " +
                         std::to_string(MAX_JSON_DEPTH) + " levels)");
    try {
        return Json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        const auto [line, column] = line_and_column(text, e.byte);
        throw ValueError("malformed JSON in " + what + ": line " + std::to_string(line) +
                         ", column " + std::to_string(column) + ": " + parse_reason(e.what()));
    } catch (const nlohmann::json::exception& e) {
        throw ValueError("malformed JSON in " + what + ": " + library_free(e.what()));
    }
}

Json read_json(const std::filesystem::path& path) {
    return parse_json(read_file(path, MAX_TEXT_FILE_BYTES), display(path));
}

void write_json_atomic(const std::filesystem::path& path, const Json& value, int indent) {
    write_file_atomic(path, value.dump(indent, ' ', true) + "\n");
}

}  // namespace base
