#include "model/RelativePath.h"

namespace corvane {

RelativePath::RelativePath(QString spelling) : m_text(std::move(spelling))
{
    QString normalized = m_text.normalized(QString::NormalizationForm_C);
    if (normalized.constData() != m_text.constData() && normalized != m_text)
        m_key = std::make_shared<const QString>(std::move(normalized));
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
