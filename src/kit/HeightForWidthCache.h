#pragma once

#include <array>
#include <optional>

namespace corvane::kit {

// The heights one text takes at the last few widths asked. A layout pass
// asks a wrapped text for its height many times over, every box up the
// window once or more, at the same one or two widths; this keeps the
// answers until the text, font or margins change (clear()).
class HeightForWidthCache {
public:
    std::optional<int> find(int width) const
    {
        for (int i = 0; i < m_count; ++i) {
            if (m_entries[i].width == width)
                return m_entries[i].height;
        }
        return std::nullopt;
    }

    void store(int width, int height)
    {
        m_entries[m_next] = {width, height};
        m_next = (m_next + 1) % capacity;
        if (m_count < capacity)
            ++m_count;
    }

    void clear()
    {
        m_count = 0;
        m_next = 0;
    }

private:
    static constexpr int capacity = 4;

    struct Entry {
        int width = 0;
        int height = 0;
    };

    std::array<Entry, capacity> m_entries {};
    int m_count = 0;
    int m_next = 0;
};

} // namespace corvane::kit
