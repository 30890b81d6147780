#include "base/json_file.h"

#include "base/errors.h"
#include "base/files.h"

namespace base {

Json parse_json(std::string_view text, const std::string& what) {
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
