/*
 * Builds zip archives for the tests with libzip and returns them as bytes. An archive is written
 * to a temporary folder, read back and the folder dropped. Entries can be files, directories,
 * symbolic links or long runs of zeros, which a callback produces on demand while the archive is
 * being closed.
 */
#include "tests/orvy_setup/zip_builder.h"

#include <zip.h>

#include <cstring>
#include <stdexcept>

#include "tests/support/support.h"

namespace setup_testing {

namespace {

// A source of `size` zero bytes that never holds them all in memory.
struct Zeros {
    std::uint64_t size;
    std::uint64_t offset = 0;
};

// Follows libzip's source protocol. A read returns the number of bytes given, and 0 means the end:
// with size 10 and len 8 the reads give 8, 2 and 0.
zip_int64_t zeros_callback(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* z = static_cast<Zeros*>(user);
    switch (cmd) {
        case ZIP_SOURCE_OPEN:
            z->offset = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            const zip_uint64_t n = std::min<zip_uint64_t>(len, z->size - z->offset);
            std::memset(data, 0, n);
            z->offset += n;
            return static_cast<zip_int64_t>(n);
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = z->size;
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        // libzip calls this when it drops the source, which makes it the one place that deletes
        // the object allocated in make_zip.
        case ZIP_SOURCE_FREE:
            delete z;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
        default:
            return -1;
    }
}

}  // namespace

std::string make_zip(const std::vector<ZipEntry>& entries) {
    testing_support::TempDir tmp;
    const std::string path = (tmp / "archive.zip").string();
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("cannot create a test archive");
    for (const auto& entry : entries) {
        zip_int64_t index;
        if (!entry.name.empty() && entry.name.back() == '/') {
            index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // A nonzero zeros count wins over data. The buffer source does not copy, so the
            // entries must outlive zip_close.
            zip_source_t* source =
                entry.zeros ? zip_source_function(archive, zeros_callback, new Zeros{entry.zeros})
                            : zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
            index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
            // A successful add hands the source to the archive; after a failed one it is still
            // ours to free.
            if (index < 0)
                zip_source_free(source);
            else if (entry.zeros)
                zip_set_file_compression(archive, index, ZIP_CM_DEFLATE, 1);
        }
        if (index < 0)
            throw std::runtime_error("cannot add " + entry.name + ": " + zip_strerror(archive));
        // The upper 16 bits hold the Unix mode, here a symbolic link with permissions 0777.
        if (entry.link)
            zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, 0120777u << 16);
    }
    // The sources are read and the file is written here, not when entries are added.
    if (zip_close(archive) != 0) throw std::runtime_error(zip_strerror(archive));
    return testing_support::read_bytes(tmp / "archive.zip");
}

std::string empty_zip() {
    // The end-of-central-directory record alone.
    return std::string("PK\x05\x06", 4) + std::string(18, '\0');
}

}  // namespace setup_testing
