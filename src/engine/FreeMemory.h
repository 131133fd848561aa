#pragma once

namespace corvane {

// Hands the heap's free pages back to the system. Loading the saved state
// and a server check allocate far more for a moment than they keep, and
// the allocator would otherwise hold on to the highest mark for the life
// of the process.
void returnFreeMemory();

// Has every block of 64 KiB or more mapped on its own, so that freeing it
// gives its memory back at once. By default the allocator raises that size
// to the largest block freed so far: once the state file's buffer went, the
// tables of every later scan would stay in the heaps, and each worker's heap
// would keep its highest mark. Called before the state is loaded.
void returnLargeBlocksWhenFreed();

// Returns free memory when it goes out of scope: the first object of a task
// body that allocates much for a while.
class ReturnFreeMemoryAtExit {
public:
    ReturnFreeMemoryAtExit() = default;
    ReturnFreeMemoryAtExit(const ReturnFreeMemoryAtExit &) = delete;
    ReturnFreeMemoryAtExit &operator=(const ReturnFreeMemoryAtExit &) = delete;
    ~ReturnFreeMemoryAtExit() { returnFreeMemory(); }
};

} // namespace corvane
