#include "filelist/large_allocator.h"

#include <sys/mman.h>

namespace norvanta {
namespace {

constexpr size_t kHugePage = size_t{2} << 20;

bool IsLarge(size_t bytes) {
    return bytes >= kHugePage;
}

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
    return pointer;
}

void FreeLarge(void* pointer, size_t bytes) {
    if (pointer == nullptr) return;
    if (!IsLarge(bytes)) {
        ::operator delete(pointer);
        return;
    }
    munmap(pointer, RoundUp(bytes));
}

} // namespace norvanta
