/*
 * Serves blocks of 2 MiB and up with mmap and smaller ones with operator new. No header marks a
 * block, so FreeLarge picks the route again from the size, which must be the one given to
 * AllocateLarge.
 */
#include "filelist/large_allocator.h"

#include <atomic>
#include <sys/mman.h>

namespace norvanta {
namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// Relaxed order is enough, as the count guards no other memory.
std::atomic<size_t> g_largeBytes{0};

bool IsLarge(size_t bytes) {
    return bytes >= kHugePage;
}

// 2 MiB stays as it is; one byte more becomes 4 MiB.
size_t RoundUp(size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

void* AllocateLarge(size_t bytes) {
    if (!IsLarge(bytes)) return ::operator new(bytes);
    void* pointer = mmap(nullptr, RoundUp(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pointer == MAP_FAILED) throw std::bad_alloc();
    // Only advice: without huge pages the memory works the same.
    madvise(pointer, RoundUp(bytes), MADV_HUGEPAGE);
    g_largeBytes.fetch_add(RoundUp(bytes), std::memory_order_relaxed);
    return pointer;
}

void FreeLarge(void* pointer, size_t bytes) {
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
