#pragma once

#include <QCollator>
#include <QList>
#include <QString>
#include <QStringView>
#include <algorithm>

namespace corvane {

// The order the file manager shows names in: case-insensitive, with runs of
// digits compared by their value ("file2.txt" before "File10.txt").
//
// Qt collates the C locale by code point and ignores both settings there,
// so in the C locale the collation of US English is used instead. One
// instance is meant for one thread; make one per sort.
class FinderOrder {
public:
    FinderOrder();

    int compare(QStringView a, QStringView b) const { return m_collator.compare(a, b); }
    bool operator()(QStringView a, QStringView b) const { return compare(a, b) < 0; }

    // Sorts items by the text that key gives for each; items whose texts
    // compare as equal keep their order.
    template <typename T, typename Key>
    static void sort(QList<T> &items, Key key)
    {
        const FinderOrder order;
        std::stable_sort(items.begin(), items.end(),
                         [&](const T &a, const T &b) { return order.compare(key(a), key(b)) < 0; });
    }

private:
    QCollator m_collator;
};

} // namespace corvane
