/*
 * Answers which paths are selected from a sorted map of rules, where the deepest rule on the way
 * to a path decides. Questions about one path walk up from it to the root, while questions about a
 * folder's contents scan the run of keys that share its prefix. set() stores a rule only where it
 * differs from what the path would inherit, and the JSON functions convert the map to and from its
 * stored form.
 */
#include "model/DownloadSelection.h"

#include "model/JsonDecoding.h"

namespace corvane {
namespace {

const QLatin1Char kSeparator('/');

// Keys lying strictly below folder: those that begin with folder + "/". In
// code-point order they form one run, starting at the first key not below
// that prefix.
template <typename Map, typename Visit>
void forEachBelow(Map &rules, const RelativePath &folder, Visit visit)
{
    const QString prefix = folder.key() + kSeparator;
    // For folder "a" the run starts at "a/": the keys "a" and "a-b" sort before it, "a/x" lies in
    // it and "ab" ends it.
    auto it = rules.lower_bound(RelativePath(prefix));
    while (it != rules.end() && it->first.key().startsWith(prefix)) {
        // The visitor returns false to end the scan early.
        if (!visit(it))
            return;
        ++it;
    }
}

} // namespace

const DownloadSelection &DownloadSelection::everything()
{
    // Function-local statics are initialised once, even under concurrent first use.
    static const DownloadSelection value(PathMap<bool>{{RelativePath(), true}});
    return value;
}

bool DownloadSelection::contains(const RelativePath &key, const RelativePath &path)
{
    if (key.isRoot() || key == path)
        return true;
    const QString &k = key.key();
    const QString &p = path.key();
    // The slash test keeps "ab" from counting as below "a". The size is compared first so that
    // at() stays in range.
    return p.size() > k.size() && p.at(k.size()) == kSeparator && p.startsWith(k);
}

bool DownloadSelection::includes(const RelativePath &path) const
{
    if (m_rules.empty())
        return false;
    // The rules that apply are those for the path, its ancestors and the
    // root; the deepest one decides.
    const QString &key = path.key();
    qsizetype end = key.size();
    // For "a/b/c" this looks up "a/b/c", "a/b" and "a". lastIndexOf then finds no slash and gives
    // -1, which ends the loop and leaves the root to the lookup below it.
    while (end > 0) {
        const auto it = m_rules.find(RelativePath(end == key.size() ? key : key.left(end)));
        if (it != m_rules.end())
            return it->second;
        end = key.lastIndexOf(kSeparator, end - 1);
    }
    const auto root = m_rules.find(RelativePath());
    return root != m_rules.end() && root->second;
}

bool DownloadSelection::shouldVisit(const RelativePath &folder) const
{
    if (includes(folder))
        return true;
    if (folder.isRoot())
        return hasSelection();
    if (const auto it = m_rules.find(folder); it != m_rules.end() && it->second)
        return true;
    // A folder that is not selected itself must still be entered if something below it is: with
    // the single rule "a/b" = true, "a" is not included but is visited. The scan passes over false
    // rules and stops at the first true one.
    bool found = false;
    forEachBelow(m_rules, folder, [&](auto it) {
        found = it->second;
        return !found;
    });
    return found;
}

bool DownloadSelection::hasSelection() const
{
    for (const auto &[key, value] : m_rules) {
        if (value)
            return true;
    }
    return false;
}

DownloadSelection::Mark DownloadSelection::mark(const RelativePath &path) const
{
    // Partial means that some rule below differs from the path's own state. With "" = true and
    // "a/b" = false, "a" is partial, "a/b" is none and "c" is all.
    const bool own = includes(path);
    bool mixed = false;
    if (path.isRoot()) {
        for (const auto &[key, value] : m_rules) {
            if (!key.isRoot() && value != own) {
                mixed = true;
                break;
            }
        }
    } else {
        forEachBelow(m_rules, path, [&](auto it) {
            mixed = it->second != own;
            return !mixed;
        });
    }
    if (mixed)
        return Mark::partial;
    return own ? Mark::all : Mark::none;
}

void DownloadSelection::set(const RelativePath &path, bool selected)
{
    if (path.isRoot()) {
        m_rules.clear();
    } else {
        // The rule for the path and those below it go first, so the new choice covers the whole
        // subtree.
        m_rules.erase(path);
        const QString prefix = path.key() + kSeparator;
        auto first = m_rules.lower_bound(RelativePath(prefix));
        auto last = first;
        while (last != m_rules.end() && last->first.key().startsWith(prefix))
            ++last;
        m_rules.erase(first, last);
    }
    // With the old rules gone, includes() tells what the path inherits, and a rule is needed only
    // if that differs. Under "" = true, deselecting "a" stores "a" = false, and selecting it again
    // stores nothing. Deselecting the root leaves the map empty, which includes nothing.
    if (includes(path) != selected)
        m_rules.emplace(path, selected);
}

QString DownloadSelection::summary() const
{
    if (m_rules.size() == 1 && m_rules.begin()->first.isRoot() && m_rules.begin()->second)
        return QStringLiteral("All non-excluded files and folders");
    return QStringLiteral("Custom file and folder selection");
}

QJsonObject DownloadSelection::toJson() const
{
    QJsonObject rules;
    for (const auto &[key, value] : m_rules)
        rules.insert(key.text(), value);
    return QJsonObject{{QStringLiteral("rules"), rules}};
}

DownloadSelection DownloadSelection::fromJson(const QJsonValue &value, const QString &codingPath)
{
    const QJsonObject object = json::object(value, codingPath);
    const QString rulesPath = json::memberPath(codingPath, QStringLiteral("rules"));
    const QJsonObject rules = json::object(json::member(object, QStringLiteral("rules"), codingPath), rulesPath);
    PathMap<bool> result;
    // If two members compare equal as paths, the later one wins.
    for (auto it = rules.constBegin(); it != rules.constEnd(); ++it)
        result.insert_or_assign(it.key(), json::boolean(it.value(), json::memberPath(rulesPath, it.key())));
    return DownloadSelection(std::move(result));
}

} // namespace corvane
