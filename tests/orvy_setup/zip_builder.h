// ZIP archives of the tests' own making, built with libzip, for the local
// servers that stand in for the club's repository.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace setup_testing {

struct ZipEntry {
    std::string name;  // a name ending in "/" is a folder entry
    std::string data = {};
    bool link = false;        // stored as a Unix symbolic link
    std::uint64_t zeros = 0;  // instead of data: this many zero bytes, made as needed
};

// The bytes of a ZIP archive holding `entries` in this order.
std::string make_zip(const std::vector<ZipEntry>& entries);

// The bytes of a ZIP archive without entries.
std::string empty_zip();

}  // namespace setup_testing
