// An allocator for large audio buffers. Big blocks are mapped with transparent
// huge pages where the platform offers them: a 20-minute lesson is a few
// hundred megabytes, and faulting that in 4 KiB pages costs more than keying it.
#pragma once

#include <cstddef>
#include <new>

namespace base {

// Raw blocks of at least `bytes`; big ones come from the page allocator.
void* big_alloc(std::size_t bytes);
void big_free(void* p, std::size_t bytes) noexcept;

template <class T>
struct BigAllocator {
    using value_type = T;
    BigAllocator() = default;
    template <class U>
    BigAllocator(const BigAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(big_alloc(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { big_free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const BigAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace base
