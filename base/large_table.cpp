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
    // Not marked MADV_HUGEPAGE: where the system takes huge pages only for marked memory (the
    // usual setting), each first touch of 2 MiB then waits for the kernel to reclaim and compact
    // memory when the page cache fills it, as it mostly does after a scan of a big folder; a
    // million-row preview took up to 1.7 times as long. Where huge pages are on for all memory, the
    // aligned blocks get them without that wait.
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
