#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// A profile's exclusion patterns, prepared once for many paths. Paths are
// relative paths in UTF-8; patterns are matched byte-wise with fnmatch,
// under the C locale whatever the process has set.
class ExclusionRules {
public:
    explicit ExclusionRules(const QString &exclusions);

    const QString &source() const { return m_source; }

    // Whether the relative path is left out of syncing.
    bool excludes(const QString &relativePath) const;

    // The same answer for a walk that has already found every ancestor of
    // the item not excluded: tests the item's own name and its whole path.
    // Both views must end where a NUL follows (fnmatch reads C strings).
    bool excludesChild(std::string_view relativePath, std::string_view name) const;

    // Names that are always left out: the application's own hidden items,
    // editor lock files, and every name the transport refuses as a path
    // component: one that holds a control character (U+0001..U+001F) or a
    // line break (U+0085, U+2028, U+2029), none of which an FTP path may
    // carry.
    static bool isAlwaysExcludedName(std::string_view name);

private:
    // A pattern without wildcards, or with an asterisk only at one or both
    // ends, is answered by a text comparison that gives fnmatch's answer.
    enum class Shape { literal, prefix, suffix, infix, general };
    struct NamePattern {
        std::string pattern;
        std::string literal; // the pattern without its asterisks, unless general
        Shape shape = Shape::general;
        bool matches(std::string_view name) const;
    };
    struct PathPattern {
        std::string pattern;
        std::string folderPrefix; // the pattern without slashes at its ends, then "/"
        bool literal = false;
        bool matches(std::string_view path) const;
    };

    bool excludesName(std::string_view name) const;
    bool excludesByPath(std::string_view path) const;

    QString m_source;
    std::vector<NamePattern> m_namePatterns;
    std::vector<PathPattern> m_pathPatterns;
};

} // namespace corvane
