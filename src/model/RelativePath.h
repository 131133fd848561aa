#pragma once

#include <QString>
#include <QStringView>
#include <compare>
#include <map>
#include <memory>

namespace corvane {

// A path below a profile's local (or remote) folder: components joined by
// "/", no leading "/", the empty text is the root.
//
// It keeps the spelling it was read with (what goes to disk and to the
// server) and compares by its NFC form, so canonically equivalent spellings
// are one path. Ordering is the code-point order of the NFC text, which is
// the order of its UTF-8 bytes.
class RelativePath {
public:
    RelativePath() = default;
    RelativePath(QString spelling); // NOLINT: implicit on purpose, paths are text
    RelativePath(const char *spelling) : RelativePath(QString::fromUtf8(spelling)) {}

    const QString &text() const { return m_text; }
    const QString &key() const { return m_key ? *m_key : m_text; }
    bool isRoot() const { return m_text.isEmpty(); }

    friend bool operator==(const RelativePath &a, const RelativePath &b) { return a.key() == b.key(); }
    friend std::strong_ordering operator<=>(const RelativePath &a, const RelativePath &b)
    {
        return compareCodePoints(a.key(), b.key());
    }

    // Compares two texts by Unicode scalar values (not UTF-16 units).
    static std::strong_ordering compareCodePoints(QStringView a, QStringView b);

private:
    QString m_text;
    // The NFC form, only where it differs from the spelling: baselines hold
    // a path for every file, and most paths are in NFC already.
    std::shared_ptr<const QString> m_key;
};

// Maps keyed by relative path iterate in code-point order of the NFC path.
template <typename T>
using PathMap = std::map<RelativePath, T>;

} // namespace corvane
