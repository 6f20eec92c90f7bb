#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace norvanta {

// Memory for big tables that are read at random (hash slots, folder listings): from 2 MiB on it is
// asked for in huge pages where the system gives them on request, so that a table of millions of
// entries costs a few page faults and address look-ups instead of one per 4 KiB.
template <typename T> struct LargeTableAllocator {
    using value_type = T;
    static constexpr size_t kHugePage = size_t{2} << 20;

    LargeTableAllocator() = default;
    template <typename U> LargeTableAllocator(const LargeTableAllocator<U>&) {}

    T* allocate(size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes < kHugePage) return static_cast<T*>(::operator new(bytes));
        const size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
        void* memory = std::aligned_alloc(kHugePage, rounded);
        if (!memory) throw std::bad_alloc();
        madvise(memory, rounded, MADV_HUGEPAGE);
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, size_t n) {
        if (n * sizeof(T) < kHugePage)
            ::operator delete(memory);
        else
            std::free(memory);
    }
    template <typename U> bool operator==(const LargeTableAllocator<U>&) const { return true; }
};

} // namespace norvanta
