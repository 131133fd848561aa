/*
 * Decides by glob patterns which files and folders are left out. The constructor cuts the source
 * text into trimmed lines and files each one as a path pattern if it holds a slash, else as a name
 * pattern, noting which can be matched by plain comparison instead of fnmatch. excludesChild tests
 * one entry by its name and path, while excludes takes a whole path and tests the name of every
 * component in it. The built-in name rules apply whatever the patterns say.
 */
#include "model/ExclusionRules.h"

#include "model/LineBreaks.h"

#include <fnmatch.h>
#include <locale.h>

namespace corvane {
namespace {

bool isLineBreak(char16_t c)
{
    // The shared test accepts NUL as well, which does not end a line here.
    return c != 0 && isLineBreakOrNul(c);
}

// Whether a UTF-8 name holds a line break beyond the control characters:
// U+0085 (C2 85), U+2028 and U+2029 (E2 80 A8/A9). Only such names are
// decoded.
bool hasUnicodeLineBreak(std::string_view name)
{
    if (name.find_first_of("\xC2\xE2") == std::string_view::npos)
        return false;
    return hasLineBreakOrNul(QString::fromUtf8(name.data(), qsizetype(name.size())));
}

bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

bool hasWildcard(std::string_view text)
{
    // The backslash counts because fnmatch reads it as an escape, so a pattern holding one cannot
    // be compared literally.
    return text.find_first_of("*?[\\") != std::string_view::npos;
}

// fnmatch under the C locale, whatever locale the process has set: pattern
// and text are matched byte by byte on their UTF-8 form, so "?" stands for
// one byte and the answer is the same in the application and the tests.
int byteWiseFnmatch(const char *pattern, const char *text, int flags)
{
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // uselocale switches the calling thread only, so other threads keep their locale. The C locale
    // object is created once and kept for later calls.
    const locale_t previous = ::uselocale(cLocale);
    const int result = ::fnmatch(pattern, text, flags);
    ::uselocale(previous);
    return result;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace

ExclusionRules::ExclusionRules(const QString &exclusions) : m_source(exclusions)
{
    qsizetype start = 0;
    const qsizetype size = exclusions.size();
    while (start <= size) {
        qsizetype end = start;
        while (end < size && !isLineBreak(exclusions.at(end).unicode()))
            ++end;
        qsizetype first = start;
        qsizetype last = end;
        while (first < last && isBlank(exclusions.at(first)))
            ++first;
        while (last > first && isBlank(exclusions.at(last - 1)))
            --last;
        // Only outer blanks are trimmed, so a name such as "my file" keeps its space. A line with
        // nothing left gives no pattern.
        if (last > first) {
            const QByteArray utf8 = QStringView(exclusions).mid(first, last - first).toUtf8();
            std::string pattern(utf8.constData(), size_t(utf8.size()));
            if (pattern.find('/') != std::string::npos) {
                PathPattern path;
                const size_t head = pattern.find_first_not_of('/');
                const size_t tail = pattern.find_last_not_of('/');
                // Outer slashes are stripped and one is put back at the end: "/build/out/" gives
                // "build/out/". A pattern of slashes alone gives "/".
                path.folderPrefix = head == std::string::npos ? std::string() : pattern.substr(head, tail - head + 1);
                path.folderPrefix += '/';
                path.literal = !hasWildcard(pattern);
                path.pattern = std::move(pattern);
                m_pathPatterns.push_back(std::move(path));
            } else {
                NamePattern name;
                const std::string_view text(pattern);
                const bool leading = text.starts_with('*');
                // The size test keeps a lone "*" from counting twice, which would make the length
                // below wrap around. It becomes a suffix with an empty literal and so matches
                // every name.
                const bool trailing = text.size() > 1 && text.ends_with('*');
                const std::string_view inner = text.substr(leading ? 1 : 0, text.size() - leading - trailing);
                // "*.tmp" becomes the suffix ".tmp", "cache*" the prefix "cache" and "*old*" the
                // infix "old". "a*b" still has a wildcard inside and keeps the default shape.
                if (!hasWildcard(inner)) {
                    name.literal = std::string(inner);
                    name.shape = leading ? (trailing ? Shape::infix : Shape::suffix)
                                         : (trailing ? Shape::prefix : Shape::literal);
                }
                // inner is a view into pattern, so the literal has to be copied out before pattern
                // is moved.
                name.pattern = std::move(pattern);
                m_namePatterns.push_back(std::move(name));
            }
        }
        // A CR LF pair is one line break; the empty line between them is dropped anyway.
        start = end + 1;
    }
}

bool ExclusionRules::NamePattern::matches(std::string_view name) const
{
    switch (shape) {
    case Shape::literal: return name == literal;
    case Shape::prefix: return startsWith(name, literal);
    case Shape::suffix: return endsWith(name, literal);
    case Shape::infix: return name.find(literal) != std::string_view::npos;
    case Shape::general: break;
    }
    // Without flags a leading dot is nothing special to fnmatch, so "*" covers hidden names here
    // just as in the quick shapes. fnmatch reads up to a NUL, so the view must end at one.
    return byteWiseFnmatch(pattern.c_str(), name.data(), 0) == 0;
}

bool ExclusionRules::PathPattern::matches(std::string_view path) const
{
    if (literal ? path == pattern : byteWiseFnmatch(pattern.c_str(), path.data(), FNM_PATHNAME) == 0)
        return true;
    // Covers what lies below the named folder. The prefix is compared literally, so a wildcard in
    // it stands for itself.
    return startsWith(path, folderPrefix);
}

bool ExclusionRules::isAlwaysExcludedName(std::string_view name)
{
    if (startsWith(name, ".corvane-") || startsWith(name, ".~") || startsWith(name, ".#"))
        return true;
    // Testing single bytes is enough, because UTF-8 uses only bytes from 0x80 up for characters
    // beyond ASCII.
    for (const char c : name) {
        if (c >= 0x01 && c <= 0x1F)
            return true;
    }
    // No path component the transport refuses may be scanned: its upload
    // would fail on every pass and hold back every file after it.
    return hasUnicodeLineBreak(name);
}

bool ExclusionRules::excludesName(std::string_view name) const
{
    if (isAlwaysExcludedName(name))
        return true;
    for (const NamePattern &pattern : m_namePatterns) {
        if (pattern.matches(name))
            return true;
    }
    return false;
}

bool ExclusionRules::excludesByPath(std::string_view path) const
{
    for (const PathPattern &pattern : m_pathPatterns) {
        if (pattern.matches(path))
            return true;
    }
    return false;
}

bool ExclusionRules::excludesChild(std::string_view relativePath, std::string_view name) const
{
    // Looks at the entry's own name, not at the names of the folders above it; a caller has to
    // test those on the way down.
    return excludesName(name) || excludesByPath(relativePath);
}

bool ExclusionRules::excludes(const QString &relativePath) const
{
    const QByteArray utf8 = relativePath.toUtf8();
    const std::string_view path(utf8.constData(), size_t(utf8.size()));
    std::string component;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start) {
            // Copying the component gives it the closing NUL that fnmatch needs; a view into the
            // path would run on into the next component.
            component.assign(path.substr(start, end - start));
            if (excludesName(component))
                return true;
        }
        start = end + 1;
    }
    return excludesByPath(path);
}

} // namespace corvane
