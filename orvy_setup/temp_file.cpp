/*
 * Reserves a randomly named file in the temporary folder and deletes it when the object is
 * destroyed.
 */
#include <cstdio>
#include <system_error>

#include "base/errors.h"
#include "base/files.h"
#include "base/random.h"
#include "orvy_setup/install_steps.h"

namespace setup::install_steps {

TempFile::TempFile(std::string_view suffix) {
    static const char digits[] = "0123456789abcdef";
    base::Rng rng = base::make_rng();
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec);
    if (ec) throw base::IOError("cannot find the temporary folder: " + ec.message());
    // A taken name makes fopen() fail and the next round draws another; a lasting cause, such as a
    // read-only folder, ends in the IOError below.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "ditmark-";
        for (int i = 0; i < 16; ++i)
            name += digits[base::below(rng, 16)];
        const fs::path candidate = folder / (name + std::string(suffix));
        // "x": created here or not at all, so no other program's file is taken over.
        if (std::FILE* f = std::fopen(candidate.string().c_str(), "wbx")) {
            // Closed at once: the empty file holds the name, and only its path is kept.
            std::fclose(f);
            path_ = candidate;
            return;
        }
    }
    throw base::IOError("cannot create a temporary file in " + base::display(folder));
}

TempFile::~TempFile() {
    // The error code form keeps a failed removal from throwing out of the destructor; a file
    // already gone is no error.
    std::error_code ec;
    fs::remove(path_, ec);
}

}  // namespace setup::install_steps
