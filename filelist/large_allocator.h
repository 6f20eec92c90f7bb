#pragma once

#include <cstddef>
#include <new>

namespace norvanta {

// Big blocks are taken straight from the system in whole huge pages and marked for huge pages, so
// that lists of a million rows do not pay one page fault per 4 KiB; small ones go through new.
void* AllocateLarge(size_t bytes);
void FreeLarge(void* pointer, size_t bytes);
// Bytes currently taken from the system by AllocateLarge (not those passed on to new).
size_t LargeBytesInUse();

template <class T> struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U> LargeAllocator(const LargeAllocator<U>&) noexcept {}
    T* allocate(size_t count) {
        if (count > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateLarge(count * sizeof(T)));
    }
    void deallocate(T* pointer, size_t count) noexcept { FreeLarge(pointer, count * sizeof(T)); }
    template <class U> bool operator==(const LargeAllocator<U>&) const noexcept { return true; }
};

} // namespace norvanta
