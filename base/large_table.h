// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// LargeTableAllocator: memory for the big tables of a list of a million rows (hash slots, folder
// listings, the list's own rows), used by filelist/, rename/ and platform/.

#include <cstddef>
#include <new>

namespace norvanta {

// Blocks from 2 MiB on are taken straight from the system in whole huge pages, aligned to one, so
// that where the system gives huge pages a table of millions of entries costs a few page faults
// and address look-ups instead of one per 4 KiB; they go back to the system when freed. Smaller
// blocks go through new.
void* AllocateLarge(size_t bytes);
void FreeLarge(void* pointer, size_t bytes) noexcept;
// Bytes currently taken from the system by AllocateLarge (not those passed on to new).
size_t LargeBytesInUse();

template <typename T> struct LargeTableAllocator {
    using value_type = T;

    LargeTableAllocator() = default;
    template <typename U> LargeTableAllocator(const LargeTableAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateLarge(n * sizeof(T)));
    }
    void deallocate(T* memory, size_t n) noexcept { FreeLarge(memory, n * sizeof(T)); }
    template <typename U> bool operator==(const LargeTableAllocator<U>&) const noexcept { return true; }
};

} // namespace norvanta
