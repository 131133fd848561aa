#pragma once

#include "model/RelativePath.h"

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace corvane {

// A map keyed by relative path for the large per-file tables (baselines and
// server dates): its entries lie in one array sorted by path, in the order a
// PathMap iterates, and copies share that array until one of them changes
// (as Qt's containers do), so handing a baseline from one owner to the next
// costs nothing and walking it touches memory in order.
//
// The interface is the part of std::map the tables use. Lookups are binary
// searches; inserting or erasing one entry moves the entries after it, so
// many entries in no particular order are best collected and handed to
// fromEntries(). The non-const accessors make this copy the array's only
// owner first; an iterator or reference into the map stays valid until the
// map next changes or is copied.
template <typename T>
class SortedPathMap {
public:
    using key_type = RelativePath;
    using mapped_type = T;
    using value_type = std::pair<RelativePath, T>;
    using iterator = value_type *;
    using const_iterator = const value_type *;
    using size_type = std::size_t;

    SortedPathMap() = default;
    SortedPathMap(std::initializer_list<value_type> entries) : SortedPathMap(fromEntries({entries})) {}

    // What fromEntries() does with entries whose paths are equal: keeps the
    // first of them, as emplace() would, or keeps the first one's path with
    // the last one's value, as insert_or_assign() would.
    enum class Equal { keepFirst, assignLast };

    // The map of entries given in any order.
    static SortedPathMap fromEntries(std::vector<value_type> entries, Equal equal = Equal::assignLast)
    {
        // Entries already in order, each path once (as a scan gives them), stay where they are.
        const auto outOfOrder = [](const value_type &a, const value_type &b) { return !(a.first < b.first); };
        if (std::adjacent_find(entries.begin(), entries.end(), outOfOrder) != entries.end())
            sortEntries(entries, equal);
        if (entries.capacity() > entries.size() + entries.size() / 4)
            entries.shrink_to_fit();
        SortedPathMap map;
        if (!entries.empty())
            map.m_data = std::make_shared<std::vector<value_type>>(std::move(entries));
        return map;
    }

    size_type size() const { return m_data ? m_data->size() : 0; }
    bool empty() const { return size() == 0; }

    const_iterator begin() const { return m_data ? m_data->data() : nullptr; }
    const_iterator end() const { return begin() + size(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    iterator begin()
    {
        detach();
        return m_data ? m_data->data() : nullptr;
    }
    iterator end() { return begin() + size(); }

    const_iterator find(const RelativePath &path) const
    {
        const const_iterator at = lowerBound(path);
        return at != end() && at->first == path ? at : end();
    }
    iterator find(const RelativePath &path)
    {
        const auto offset = std::as_const(*this).find(path) - cbegin();
        return begin() + offset;
    }
    size_type count(const RelativePath &path) const { return find(path) != end() ? 1 : 0; }
    bool contains(const RelativePath &path) const { return find(path) != end(); }

    const T &at(const RelativePath &path) const
    {
        const const_iterator found = find(path);
        if (found == end())
            throw std::out_of_range("SortedPathMap::at: no such path");
        return found->second;
    }

    T &operator[](const RelativePath &path) { return emplace(path, T()).first->second; }

    // Adds the entry unless the path is there already; the entry at the path either way.
    std::pair<iterator, bool> emplace(RelativePath path, T value)
    {
        const auto offset = lowerBound(path) - cbegin();
        if (offset < qsizetype(size()) && (cbegin() + offset)->first == path)
            return {begin() + offset, false};
        detach();
        if (!m_data)
            m_data = std::make_shared<std::vector<value_type>>();
        const auto placed = m_data->emplace(m_data->begin() + offset, std::move(path), std::move(value));
        return {&*placed, true};
    }

    std::pair<iterator, bool> insert_or_assign(RelativePath path, T value)
    {
        auto [entry, added] = emplace(std::move(path), value);
        if (!added)
            entry->second = std::move(value);
        return {entry, added};
    }

    size_type erase(const RelativePath &path)
    {
        const auto offset = std::as_const(*this).find(path) - cbegin();
        if (offset == qsizetype(size()))
            return 0;
        detach();
        m_data->erase(m_data->begin() + offset);
        return 1;
    }

    // Removes every entry for which remove(entry) holds, calling it once
    // for each entry, in order; the number removed.
    template <typename Predicate>
    size_type erase_if(Predicate remove)
    {
        const auto first = std::find_if(cbegin(), cend(), remove) - cbegin();
        if (first == qsizetype(size()))
            return 0;
        const iterator stop = end();
        iterator kept = begin() + first;
        for (iterator entry = kept + 1; entry != stop; ++entry) {
            if (!remove(std::as_const(*entry)))
                *kept++ = std::move(*entry);
        }
        const size_type removed = size_type(stop - kept);
        m_data->erase(m_data->begin() + (kept - begin()), m_data->end());
        return removed;
    }

    // Adds the entries, given in any order, as insert_or_assign() would one
    // after the other.
    void insertOrAssign(std::vector<value_type> entries)
    {
        if (entries.empty())
            return;
        std::vector<value_type> all(cbegin(), cend());
        all.insert(all.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
        *this = fromEntries(std::move(all));
    }

    void clear() { m_data.reset(); }
    void swap(SortedPathMap &other) noexcept { m_data.swap(other.m_data); }

    friend bool operator==(const SortedPathMap &a, const SortedPathMap &b)
    {
        return a.m_data == b.m_data || std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    static void sortEntries(std::vector<value_type> &entries, Equal equal)
    {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const value_type &a, const value_type &b) { return a.first < b.first; });
        auto kept = entries.begin();
        for (auto entry = entries.begin(); entry != entries.end();) {
            auto last = entry;
            while (std::next(last) != entries.end() && std::next(last)->first == entry->first)
                ++last;
            if (equal == Equal::assignLast && last != entry)
                entry->second = std::move(last->second);
            if (kept != entry)
                *kept = std::move(*entry);
            ++kept;
            entry = std::next(last);
        }
        entries.erase(kept, entries.end());
    }

    const_iterator lowerBound(const RelativePath &path) const
    {
        return std::lower_bound(begin(), end(), path,
                                [](const value_type &entry, const RelativePath &key) { return entry.first < key; });
    }

    // Gives this map an array of its own before it changes.
    void detach()
    {
        if (!m_data)
            return;
        if (m_data.use_count() == 1) {
            // The other owners, gone, have finished with the entries.
            std::atomic_thread_fence(std::memory_order_acquire);
            return;
        }
        m_data = std::make_shared<std::vector<value_type>>(*m_data);
    }

    std::shared_ptr<std::vector<value_type>> m_data;
};

} // namespace corvane
