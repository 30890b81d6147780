/*
 * Keeps the install record as a JSON file below the given root or, when that is empty, the data
 * folder: reading turns any failure into an empty object, while writing throws.
 */
#include <system_error>

#include "base/errors.h"
#include "base/files.h"
#include "orvy_setup/folders.h"
#include "orvy_setup/lesson_data.h"
#include "orvy_setup/settings.h"

namespace setup {

Manifest read_manifest(const fs::path& root) {
    try {
        const fs::path folder = root.empty() ? data_dir() : root;
        Manifest info = base::read_json(folder / MANIFEST);
        // Valid JSON of another kind, such as a list, also ends as an empty object.
        if (info.is_object()) return info;
    } catch (...) {
        // Anything unreadable counts as no manifest: the next install writes a good one.
    }
    return Manifest::object();
}

void write_manifest(const Manifest& info, const fs::path& root) {
    const fs::path folder = root.empty() ? data_dir() : root;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        throw base::IOError("cannot create the folder " + base::display(folder) + ": " +
                            ec.message());
    // Replacing invalid UTF-8 keeps dump() from throwing on a bad string in the record.
    base::write_file_atomic(folder / MANIFEST,
                            info.dump(2, ' ', true, Manifest::error_handler_t::replace));
}

}  // namespace setup
