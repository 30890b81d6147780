// Peak resident memory of this process, for the benchmarks' memory figures.
#pragma once

#include <sys/resource.h>

#include <cstddef>

namespace bench_support {

inline size_t peak_rss_bytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<size_t>(usage.ru_maxrss) * 1024;  // kilobytes on Linux
}

}  // namespace bench_support
