/*
 * Checks a scan, the transport's local path check and the state store against real files under the
 * fixture's root. The first scan stays in the fixture and serves twice: it is compared with a scan
 * taken after the index file is rewritten, and it is saved as a baseline that must load back
 * equal. The transport must exist before this group starts, and the index file stays on disk for
 * the selection checks.
 */
#include "checks/CheckFiles.h"
#include "checks/Checks.h"
#include "checks/SelfTest.h"
#include "model/Scan.h"
#include "model/StateStore.h"

namespace corvane::selftest {

void localFileChecks(Fixture &fixture)
{
    const Profile &base = fixture.base;
    const QString index = fixture.root + QStringLiteral("/index.html");

    checks::writeFile(index, QByteArrayLiteral("first"));
    checks::createFolders(fixture.root + QStringLiteral("/.git"));
    checks::writeFile(fixture.root + QStringLiteral("/.git/config"), QByteArrayLiteral("hidden"));
    // The link leads out of the root; the safeLocalURL check below goes through it again.
    checks::createSymbolicLink(QStringLiteral("/tmp"), fixture.root + QStringLiteral("/link"));
    fixture.firstScan = scan(base);
    const Baseline &firstScan = fixture.firstScan;

    Checks::expect(
        [&] { return firstScan.size() == 1 && firstScan.begin()->first.text() == QLatin1String("index.html"); },
        QStringLiteral("scan excludes links and ignored folders"));

    // The new text has 15 bytes against the first 5, so the versions differ in length as well as
    // in write time.
    checks::writeFileAtomically(index, QByteArrayLiteral("second revision"));

    Checks::expect(
        [&] {
            const Baseline secondScan = scan(base);
            const auto before = firstScan.find(QStringLiteral("index.html"));
            const auto after = secondScan.find(QStringLiteral("index.html"));
            if (before == firstScan.end() || after == secondScan.end())
                return true;
            return before->second != after->second;
        },
        QStringLiteral("detect editor atomic saves"));

    Checks::expect([&] { return fails([&] { fixture.transport->safeLocalURL(QStringLiteral("link/escape")); }); },
                   QStringLiteral("reject symlink destination"));

    const StateStore store(fixture.root + QStringLiteral("/state"));
    const QString key = uuidText(base.id);
    SavedState state;
    state.profiles = {base};
    state.baselines.insert(key, firstScan);
    store.save(state);

    Checks::expect(
        [&] {
            const SavedState loaded = store.load();
            const auto entry = loaded.baselines.constFind(key);
            return entry != loaded.baselines.cend() && *entry == firstScan;
        },
        QStringLiteral("persist offline sync baseline"));

    Checks::expect(
        [&] {
            // Searches the raw text rather than the parsed state, so the word would be found as a
            // field name too.
            const QString text = checks::readUtf8Text(store.folder() + QStringLiteral("/profiles.json"));
            return !text.contains(QLatin1String("password"), Qt::CaseSensitive);
        },
        QStringLiteral("profile file contains no password"));
}

} // namespace corvane::selftest
