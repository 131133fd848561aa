#include "engine/FreeMemory.h"

#include <malloc.h>

namespace corvane {

void returnFreeMemory()
{
    // Every arena, not only the calling thread's; also the free pages
    // between chunks in use, not only the top of each heap.
    ::malloc_trim(0);
}

void returnLargeBlocksWhenFreed()
{
    // Setting it at all also turns the raising off.
    constexpr int kLargeBlock = 64 * 1024;
    ::mallopt(M_MMAP_THRESHOLD, kLargeBlock);
}

} // namespace corvane
