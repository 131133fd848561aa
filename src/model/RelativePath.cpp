#include "model/RelativePath.h"

namespace corvane {

RelativePath::RelativePath(QString spelling)
    : m_text(std::move(spelling)), m_key(m_text.normalized(QString::NormalizationForm_C))
{
}

std::strong_ordering RelativePath::compareCodePoints(QStringView a, QStringView b)
{
    // UTF-16 order equals code-point order except that surrogates (U+D800..)
    // sort below U+E000..U+FFFF; lift surrogates above them when comparing.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y)
            continue;
        auto lift = [](char16_t u) -> uint32_t {
            return (u >= 0xD800 && u <= 0xDFFF) ? uint32_t(u) + 0x2000 : (u >= 0xE000 ? uint32_t(u) - 0x800 : u);
        };
        return lift(x) <=> lift(y);
    }
    return a.size() <=> b.size();
}

} // namespace corvane
