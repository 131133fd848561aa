#pragma once

#include <QStringView>

namespace corvane {

// True for a character that starts a line break (U+000A..U+000D, U+0085,
// U+2028, U+2029; a CR LF pair starts with CR) and for U+0000: what may
// never reach a line of curl's configuration, an FTP command or a path
// component.
constexpr bool isLineBreakOrNul(char16_t c)
{
    return c == 0 || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Whether any character of the text is one of those. Each of them is a
// grapheme of its own (or begins one), so looking at code points is the
// same as looking at the first code point of every user-perceived character.
inline bool hasLineBreakOrNul(QStringView text)
{
    for (const QChar c : text) {
        if (isLineBreakOrNul(c.unicode()))
            return true;
    }
    return false;
}

} // namespace corvane
