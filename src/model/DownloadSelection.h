#pragma once

#include "model/RelativePath.h"

#include <QJsonObject>
#include <QString>

namespace corvane {

// Which files and folders below a profile's folder are chosen. A rule for a
// folder covers everything below it unless a deeper rule says otherwise; the
// key "" is the whole folder.
class DownloadSelection {
public:
    enum class Mark { none, partial, all };

    DownloadSelection() = default;
    explicit DownloadSelection(PathMap<bool> rules) : m_rules(std::move(rules)) {}

    // The single rule "" = true: everything that is not excluded.
    static const DownloadSelection &everything();

    const PathMap<bool> &rules() const { return m_rules; }

    bool includes(const RelativePath &path) const;
    bool shouldVisit(const RelativePath &folder) const;
    bool hasSelection() const;
    Mark mark(const RelativePath &path) const;
    void set(const RelativePath &path, bool selected);
    QString summary() const;

    // Whether the rule with key applies to path.
    static bool contains(const RelativePath &key, const RelativePath &path);

    QJsonObject toJson() const;
    // Raises SystemError with the decoder's wording on a malformed object.
    static DownloadSelection fromJson(const QJsonValue &value, const QString &codingPath);

    friend bool operator==(const DownloadSelection &, const DownloadSelection &) = default;

private:
    PathMap<bool> m_rules;
};

} // namespace corvane
