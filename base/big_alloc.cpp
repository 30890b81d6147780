/*
 * Serves large blocks straight from mmap on Linux and the rest from operator new; the byte count
 * alone decides which, on release too.
 */
#include "base/big_alloc.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace base {

namespace {
constexpr std::size_t kBig = 4u << 20;  // below this, the ordinary heap serves
}

void* big_alloc(std::size_t bytes) {
#if defined(__linux__)
    if (bytes >= kBig) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        madvise(p, bytes, MADV_HUGEPAGE);
        return p;
    }
#endif
    return ::operator new(bytes);
}

void big_free(void* p, std::size_t bytes) noexcept {
    if (!p) return;
#if defined(__linux__)
    // Needs the same size that big_alloc got, or the block could go to the wrong release call.
    if (bytes >= kBig) {
        munmap(p, bytes);
        return;
    }
#endif
    ::operator delete(p);
}

}  // namespace base
