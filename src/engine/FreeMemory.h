#pragma once

namespace corvane {

// Hands the heap's free pages back to the system. Loading the saved state
// and a server check allocate far more for a moment than they keep, and
// the allocator would otherwise hold on to the highest mark for the life
// of the process.
void returnFreeMemory();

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
