#pragma once

// Lets a test hold up the password store, as a keyring that waits for its
// unlock prompt does. Not for application code: nothing sets it outside the
// tests.
namespace corvane::testhooks {

// Called on the calling thread as each operation of the password store
// begins, before the keyring is reached.
using PasswordStoreHook = void (*)();

// Installs hook for every later operation; nullptr removes it.
void setPasswordStoreHook(PasswordStoreHook hook);

} // namespace corvane::testhooks
