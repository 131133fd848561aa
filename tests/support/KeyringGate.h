#pragma once

#include <QString>

namespace corvane::test {

// Stands in front of the password store while it exists: counts the
// operations that reach the keyring, and holds each up until opened (as a
// keyring waiting for its unlock prompt does) or refuses it with a keyring
// error. One gate at a time in a program.
class KeyringGate {
public:
    enum class Mode { pass, hold, refuse };

    explicit KeyringGate(Mode mode);
    // Lets any held operation go on, and stands aside.
    ~KeyringGate();

    KeyringGate(const KeyringGate &) = delete;
    KeyringGate &operator=(const KeyringGate &) = delete;

    // Lets the held operations and every later one through.
    void open();
    // The operations that have reached the gate.
    int arrived() const;
    // Whether an operation waits at the gate now.
    bool holding() const;
    // The error a refused operation raises.
    static QString refusal();
};

} // namespace corvane::test
