// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/large_table.h"

#include <atomic>
#include <cstdint>
#include <sys/mman.h>

namespace norvanta {
namespace {

constexpr size_t kHugePage = size_t{2} << 20;
std::atomic<size_t> g_largeBytes{0};

bool IsLarge(size_t bytes) {
    return bytes >= kHugePage;
}

size_t RoundUp(size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

void* AllocateLarge(size_t bytes) {
    if (!IsLarge(bytes)) return ::operator new(bytes);
    const size_t size = RoundUp(bytes);
    // One huge page more than asked, so that a 2 MiB boundary falls inside; the ends are given back.
    void* mapped =
        mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    if (const size_t tail = start + size + kHugePage - (aligned + size); tail > 0)
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* pointer = reinterpret_cast<void*>(aligned);
    // Only advice: without huge pages the memory works the same.
    madvise(pointer, size, MADV_HUGEPAGE);
    g_largeBytes.fetch_add(size, std::memory_order_relaxed);
    return pointer;
}

void FreeLarge(void* pointer, size_t bytes) noexcept {
    if (pointer == nullptr) return;
    if (!IsLarge(bytes)) {
        ::operator delete(pointer);
        return;
    }
    munmap(pointer, RoundUp(bytes));
    g_largeBytes.fetch_sub(RoundUp(bytes), std::memory_order_relaxed);
}

size_t LargeBytesInUse() {
    return g_largeBytes.load(std::memory_order_relaxed);
}

} // namespace norvanta
