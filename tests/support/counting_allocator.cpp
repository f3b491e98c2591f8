/*
 * Both forms of new end in one counted malloc, and each delete goes straight to free, so freeing
 * never lowers the count.
 */
#include "support/counting_allocator.h"

#include <cstdlib>
#include <new>

std::atomic<long> allocations{0};

#ifdef KESTRO_COUNTS_ALLOCATIONS
// The replacements pair malloc with free themselves; the compiler cannot see
// that through its inlining.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocations++;
    // malloc(0) may return null, which would be taken for exhaustion here and throw, so a 0-byte
    // request asks for 1.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop
#endif
