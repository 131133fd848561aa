/*
 * Routes password store operations through one hook, atTheGate, which counts, refuses or blocks
 * the calling thread. The KeyringGate object only sets and reads the shared Gate, always under its
 * mutex.
 */
#include "KeyringGate.h"

#include "model/Errors.h"
#include "model/PasswordStoreTestHook.h"

#include <condition_variable>
#include <mutex>

namespace corvane::test {

namespace {

struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    KeyringGate::Mode mode = KeyringGate::Mode::pass;
    int arrived = 0;
    int waiting = 0;
};

// Static, so a thread still waking after the KeyringGate is destroyed finds the mutex and
// condition alive.
Gate &gate()
{
    static Gate value;
    return value;
}

void atTheGate()
{
    Gate &g = gate();
    std::unique_lock lock(g.mutex);
    ++g.arrived;
    if (g.mode == KeyringGate::Mode::refuse)
        throw SyncError::message(KeyringGate::refusal());
    ++g.waiting;
    // In pass mode this returns at once, and as the lock is kept, holding() never sees the brief
    // count.
    g.opened.wait(lock, [&g] { return g.mode != KeyringGate::Mode::hold; });
    --g.waiting;
}

} // namespace

KeyringGate::KeyringGate(Mode mode)
{
    {
        std::lock_guard lock(gate().mutex);
        gate().mode = mode;
        gate().arrived = 0;
    }
    testhooks::setPasswordStoreHook(&atTheGate);
}

KeyringGate::~KeyringGate()
{
    // Opening comes first, so that held threads are released before the hook is taken away.
    open();
    testhooks::setPasswordStoreHook(nullptr);
}

void KeyringGate::open()
{
    {
        std::lock_guard lock(gate().mutex);
        gate().mode = Mode::pass;
    }
    gate().opened.notify_all();
}

int KeyringGate::arrived() const
{
    std::lock_guard lock(gate().mutex);
    return gate().arrived;
}

bool KeyringGate::holding() const
{
    std::lock_guard lock(gate().mutex);
    return gate().waiting > 0;
}

QString KeyringGate::refusal()
{
    return QStringLiteral("Keyring: The test refused this call.");
}

} // namespace corvane::test
