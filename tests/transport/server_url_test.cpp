/*
 * Compares strings and never contacts a server: url() turns a remote folder, a protocol and a
 * relative path into the address of a transfer, and validName() judges a single path component.
 * Each case gets its own transport from transportWith(), so cases share no state. The URL tests
 * fix the leading slash, the scheme and the percent encoding, then the refusal of whole paths; the
 * last test does the same for single names.
 */
#include "TransportTestSupport.h"

#include "transport/FTPTransport.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;

namespace {

// The port given here, 2121, is the one that every expected URL below repeats. The password is
// empty because no test here logs in.
FTPTransport transportWith(const QString &remoteFolder, TransferProtocol protocol = TransferProtocol::ftp)
{
    Profile profile = loopbackProfile(2121);
    profile.remoteFolder = remoteFolder;
    profile.transport = protocol;
    return FTPTransport(profile, QString(), newControl());
}

} // namespace

TEST(Url, BuildsAbsoluteAndRelativeFolderUrls)
{
    // An absolute folder yields two slashes: the first ends the host part and the second belongs
    // to the path, so "/site" becomes "//site" while the login-relative "site" becomes "/site". A
    // directory gets one trailing slash, and doubled slashes in the folder collapse, as "/a//b/"
    // plus "c" gives "//a/b/c". Only implicitTLS changes the scheme; ftps starts on a plain
    // connection and keeps "ftp:".
    const struct {
        QString remoteFolder;
        TransferProtocol protocol;
        QString path;
        bool directory;
        QString url;
    } cases[] = {
        {"/site", TransferProtocol::ftp, "", true, "ftp://127.0.0.1:2121//site/"},
        {"/site", TransferProtocol::ftp, "", false, "ftp://127.0.0.1:2121//site"},
        {"/site", TransferProtocol::ftp, "docs", true, "ftp://127.0.0.1:2121//site/docs/"},
        {"/site", TransferProtocol::ftp, "docs/a b.txt", false, "ftp://127.0.0.1:2121//site/docs/a%20b.txt"},
        {"/site", TransferProtocol::ftp, QStringLiteral("docs/\u00fcber.txt"), false,
         "ftp://127.0.0.1:2121//site/docs/%C3%BCber.txt"},
        {"/site", TransferProtocol::ftp, "#?%+ -._~", false, "ftp://127.0.0.1:2121//site/%23%3F%25%2B%20-._~"},
        {"site", TransferProtocol::ftp, "", true, "ftp://127.0.0.1:2121/site/"},
        {"/", TransferProtocol::ftp, "", true, "ftp://127.0.0.1:2121//"},
        {"/a//b/", TransferProtocol::ftp, "c", false, "ftp://127.0.0.1:2121//a/b/c"},
        {"/site", TransferProtocol::ftps, "a", false, "ftp://127.0.0.1:2121//site/a"},
        {"/site", TransferProtocol::implicitTLS, "a", true, "ftps://127.0.0.1:2121//site/a/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(transportWith(c.remoteFolder, c.protocol).url(c.path, c.directory), c.url);

    // Names are sent as spelled: a decomposed "ü" stays decomposed.
    EXPECT_EQ(transportWith("/site").url(QStringLiteral("u\u0308")), "ftp://127.0.0.1:2121//site/u%CC%88");
}

TEST(Url, RefusesPathsWithUnsafeComponents)
{
    const FTPTransport ftp = transportWith("/site");
    // An empty component, "." or ".." anywhere in the path is refused, and so is a line break,
    // which would end an FTP command early. The message must repeat the path exactly as given.
    for (const QString &path : QStringList{"a/../b", "/a", "a/", "a//b", "./a", QStringLiteral("a\nb"), QStringLiteral("x/\u2028")})
        EXPECT_EQ(syncErrorOf([&] { ftp.url(path, true); }), QStringLiteral("Unsafe file path: ") + path);
}

TEST(ValidName, AcceptsOneSafeComponent)
{
    // The NUL is appended as a QChar so that it counts as part of the string rather than as its
    // end.
    for (const QString &name : QStringList{QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"),
                               QStringLiteral("a\nb"), QStringLiteral("a\rb"), QStringLiteral("a\u0085b"),
                               QStringLiteral("a\u2028b"), QStringLiteral("a\u2029b"), QStringLiteral("a\u000Bb"),
                               QStringLiteral("a") + QChar(0)})
        EXPECT_FALSE(FTPTransport::validName(name)) << name.toStdString();
    // Only the exact names "." and ".." are special, so "..." passes. Control characters are not
    // refused as a class: a tab and U+0001 pass, while the vertical tab above counts as a line
    // break.
    for (const QString &name : QStringList{QStringLiteral("..."), QStringLiteral(".htaccess"), QStringLiteral("  spaced  "),
                               QStringLiteral("tab\tname"), QStringLiteral("back\\slash"), QStringLiteral("\u0001"),
                               QStringLiteral("caf\u00e9")})
        EXPECT_TRUE(FTPTransport::validName(name)) << name.toStdString();
}
