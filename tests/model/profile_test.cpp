/*
 * Pins down what a Profile accepts, how it normalises itself, when two profiles are equal, when a
 * start is held back for want of a download selection, and how a profile travels to and from JSON.
 * The validation tests begin with a profile that passes and spoil it through small functions, so
 * the message that comes back shows which check fired first. The JSON tests edit an encoded
 * profile in the same way and compare the decoder's message, place included. Validation failures
 * arrive as SyncError and decoding failures as SystemError, and the tests catch just the type they
 * expect.
 */
#include "model/Errors.h"
#include "model/Profile.h"
#include "TestFiles.h"
#include "TestSupport.h"

#include <QDir>

#include <functional>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Shared by four fields. Name and host count as empty when they hold nothing but white space,
// while a username of one space passes this check.
const QString kEmpty = QStringLiteral("Enter a name, server, username and local folder.");
// Also the answer to a port outside 1 to 65535, so a case that expects this text may have nothing
// wrong with its host.
const QString kHost =
    QStringLiteral("Use a hostname or IPv4 address without ftp://, a path or a port. Enter the port separately.");
const QString kUser = QStringLiteral("The FTP username cannot contain a colon or a line break.");
const QString kRemote = QStringLiteral("Enter a remote folder without . or .. path components.");
// The space before the closing quote of the first literal joins "Edit" to "profile"; without it
// the text and its length, 127, change.
const QString kDownload = QStringLiteral("Choose the initial download files and folders before starting. Open Edit "
                                         "profile, choose the contents, and save your selection.");
// Covers a path that does not exist, one that leads to a plain file, and one with a NUL inside.
const QString kLocal = QStringLiteral("Choose an existing local folder.");

// GoogleTest builds a new fixture for each test, so files and links made in one test do not reach
// the next. Within one test the folder is shared by the rows of a table.
class ProfileValidationTest : public ::testing::Test {
protected:
    // Sets just the fields that have no usable default. Port, transport, remote folder and the
    // download flag stay as a new Profile has them, so those defaults must pass validation too, or
    // the "valid" row fails.
    Profile valid() const
    {
        Profile profile;
        profile.name = QStringLiteral("Site");
        profile.host = QStringLiteral("ftp.example.com");
        profile.username = QStringLiteral("user");
        profile.localFolder = folder.path();
        return profile;
    }

    // The message validated() raises, or an empty text when it passes.
    static QString messageOf(const Profile &profile)
    {
        // Other exception types are not caught here: they escape and fail the test instead of
        // being taken for a validation message.
        try {
            profile.validated();
            return QString();
        } catch (const SyncError &error) {
            return error.localizedDescription();
        }
    }

    // Gives valid() a local folder that exists, which the last validation step asks for.
    test::TempFolder folder;
};

// One row of the table: a change to a passing profile and the message it must lead to.
struct ValidationCase {
    const char *what;
    // Gets the folder's path as an argument, so the rows can be lambdas without captures.
    std::function<void(Profile &, const QString &folder)> change;
    QString message; // empty: passes
};

// The steps run in this order: empty fields, host and port, username, remote folder, owed
// download, local folder. Rows with a single fault show that a check exists; rows with two faults
// show which of two checks comes first. When a step is added or moved, the rows with two faults
// are the ones that tell.
TEST_F(ProfileValidationTest, MessagesComeInStepOrder)
{
    const QList<ValidationCase> cases = {
        {"valid", [](Profile &, const QString &) {}, QString()},
        {"empty name", [](Profile &p, const QString &) { p.name = QStringLiteral("  \t\n"); }, kEmpty},
        {"empty name before a bad host",
         [](Profile &p, const QString &) {
             // This host would give kHost on its own. Getting kEmpty shows that the name is looked
             // at first, even when it holds nothing but spaces.
             p.name = QStringLiteral("   ");
             p.host = QStringLiteral("ftp://x/y");
         },
         kEmpty},
        {"host of spaces", [](Profile &p, const QString &) { p.host = QStringLiteral("\u2003 "); }, kEmpty},
        {"empty username", [](Profile &p, const QString &) { p.username.clear(); }, kEmpty},
        {"empty local folder", [](Profile &p, const QString &) { p.localFolder.clear(); }, kEmpty},
        {"username of one space passes step 2",
         [](Profile &p, const QString &) { p.username = QStringLiteral(" "); }, QString()},
        {"scheme and path", [](Profile &p, const QString &) { p.host = QStringLiteral("ftp://host/path"); }, kHost},
        {"user part", [](Profile &p, const QString &) { p.host = QStringLiteral("me@host"); }, kHost},
        {"port suffix", [](Profile &p, const QString &) { p.host = QStringLiteral("host:21"); }, kHost},
        {"inner space", [](Profile &p, const QString &) { p.host = QStringLiteral("my host"); }, kHost},
        {"inner no-break space", [](Profile &p, const QString &) { p.host = QStringLiteral("my\u00A0host"); }, kHost},
        {"IPv6 literal", [](Profile &p, const QString &) { p.host = QStringLiteral("::1"); }, kHost},
        {"question mark", [](Profile &p, const QString &) { p.host = QStringLiteral("host?x"); }, kHost},
        {"number sign", [](Profile &p, const QString &) { p.host = QStringLiteral("host#x"); }, kHost},
        {"backslash", [](Profile &p, const QString &) { p.host = QStringLiteral("host\\x"); }, kHost},
        {"double quote", [](Profile &p, const QString &) { p.host = QStringLiteral("host\"x"); }, kHost},
        {"IPv4 address", [](Profile &p, const QString &) { p.host = QStringLiteral("192.168.1.20"); }, QString()},
        {"port 0", [](Profile &p, const QString &) { p.port = 0; }, kHost},
        {"negative port", [](Profile &p, const QString &) { p.port = -21; }, kHost},
        {"port 65536", [](Profile &p, const QString &) { p.port = 65536; }, kHost},
        {"port 1", [](Profile &p, const QString &) { p.port = 1; }, QString()},
        {"port 65535", [](Profile &p, const QString &) { p.port = 65535; }, QString()},
        {"bad port before a bad username",
         [](Profile &p, const QString &) {
             // Port 0 belongs to the host step and "a:b" to the username step, so kHost must win.
             p.port = 0;
             p.username = QStringLiteral("a:b");
         },
         kHost},
        {"username colon", [](Profile &p, const QString &) { p.username = QStringLiteral("a:b"); }, kUser},
        {"username line feed", [](Profile &p, const QString &) { p.username = QStringLiteral("a\nb"); }, kUser},
        {"username CR LF", [](Profile &p, const QString &) { p.username = QStringLiteral("a\r\nb"); }, kUser},
        {"username line separator", [](Profile &p, const QString &) { p.username = QStringLiteral("a\u2028"); },
         kUser},
        {"username NUL", [](Profile &p, const QString &) { p.username = QString::fromUtf16(u"a\0b", 3); }, kUser},
        {"username tab", [](Profile &p, const QString &) { p.username = QStringLiteral("a\tb"); }, QString()},
        {"bad username before a bad remote folder",
         [](Profile &p, const QString &) {
             // Two faults from neighbouring steps: the colon is reported and the parent component
             // is not reached.
             p.username = QStringLiteral("a:b");
             p.remoteFolder = QStringLiteral("/../x");
         },
         kUser},
        {"parent component", [](Profile &p, const QString &) { p.remoteFolder = QStringLiteral("/safe/../outside"); },
         kRemote},
        {"dot component", [](Profile &p, const QString &) { p.remoteFolder = QStringLiteral("./site"); }, kRemote},
        {"trailing parent", [](Profile &p, const QString &) { p.remoteFolder = QStringLiteral("/site/.."); }, kRemote},
        {"empty remote folder", [](Profile &p, const QString &) { p.remoteFolder.clear(); }, kRemote},
        {"remote line break", [](Profile &p, const QString &) { p.remoteFolder = QStringLiteral("/a\rb"); }, kRemote},
        {"root remote folder", [](Profile &p, const QString &) { p.remoteFolder = QStringLiteral("/"); }, QString()},
        {"doubled slash", [](Profile &p, const QString &) { p.remoteFolder = QStringLiteral("//site//x/"); },
         QString()},
        {"three dots", [](Profile &p, const QString &) { p.remoteFolder = QStringLiteral("/.../x"); }, QString()},
        {"owed download without selection", [](Profile &p, const QString &) { p.needsDownload = true; }, kDownload},
        {"owed download with only false rules",
         [](Profile &p, const QString &) {
             // A selection is present, but both rules, the one for the root (empty path) and the
             // one for "a", are false. Nothing would be downloaded, so it counts as no choice at
             // all.
             p.needsDownload = true;
             p.initialDownloadSelection = DownloadSelection(PathMap<bool>{{QString(), false}, {"a", false}});
         },
         kDownload},
        {"no owed download: selection not looked at",
         [](Profile &p, const QString &) { p.initialDownloadSelection = DownloadSelection(); }, QString()},
        {"bad remote folder before the owed download",
         [](Profile &p, const QString &) {
             // A lone ".." is a parent component without any slash. The remote folder is checked
             // before the owed download, although no selection is set either.
             p.remoteFolder = QStringLiteral("..");
             p.needsDownload = true;
         },
         kRemote},
        {"owed download before a missing folder",
         [](Profile &p, const QString &f) {
             // Without the owed download this path would give kLocal. The file system is looked at
             // last.
             p.needsDownload = true;
             p.localFolder = f + QStringLiteral("/missing");
         },
         kDownload},
        {"missing folder", [](Profile &p, const QString &f) { p.localFolder = f + QStringLiteral("/missing"); },
         kLocal},
        {"folder is a file",
         [](Profile &p, const QString &f) {
             // The path must exist for this row to differ from "missing folder". The file stays
             // for the row after it, which uses another name.
             test::writeFile(f + QStringLiteral("/file"));
             p.localFolder = f + QStringLiteral("/file");
         },
         kLocal},
        {"folder path with NUL", [](Profile &p, const QString &f) { p.localFolder = f + QChar(0) + "x"; }, kLocal},
    };
    for (const ValidationCase &c : cases) {
        // A new profile for each row, so one row's fault cannot leak into the next and change
        // which message comes first.
        Profile profile = valid();
        c.change(profile, folder.path());
        // The rows share this one line, so the row's own text is what tells a failing case from
        // the others.
        EXPECT_EQ(messageOf(profile), c.message) << c.what;
    }
}

// Trimming takes Unicode white space as well: U+2028 goes from the end of the name, and the tab
// and CR LF go from around the host. Username, remote folder and exclusions must come back
// character for character, spaces and doubled slashes included.
TEST_F(ProfileValidationTest, NormalisesNameHostAndFolderOnly)
{
    test::makeFolders(folder / QStringLiteral("real"));
    // The first argument is the target and the second the link, so "link" leads to "real".
    test::makeLink(folder / QStringLiteral("real"), folder / QStringLiteral("link"));

    Profile profile = valid();
    profile.name = QStringLiteral("  My site \u2028");
    profile.host = QStringLiteral("\tftp.example.com \r\n");
    profile.username = QStringLiteral(" user ");
    profile.remoteFolder = QStringLiteral("//public_html/");
    profile.exclusions = QStringLiteral(" *.log ");
    // Two things to normalise at once: the link and the trailing slash. The result must be the
    // path of "real", without a slash at its end.
    profile.localFolder = folder / QStringLiteral("link/");
    // Taken before validated() runs, so that a change to the profile itself would show in the last
    // comparison.
    const Profile before = profile;

    const Profile result = profile.validated();
    EXPECT_EQ(result.name, QStringLiteral("My site"));
    EXPECT_EQ(result.host, QStringLiteral("ftp.example.com"));
    EXPECT_EQ(result.username, QStringLiteral(" user "));
    EXPECT_EQ(result.remoteFolder, QStringLiteral("//public_html/"));
    EXPECT_EQ(result.exclusions, QStringLiteral(" *.log "));
    EXPECT_EQ(result.localFolder, folder / QStringLiteral("real"));
    EXPECT_EQ(result.id, profile.id);
    EXPECT_TRUE(profile == before) << "the receiver is not changed";
}

TEST_F(ProfileValidationTest, RelativeFolderResolvesAgainstTheCurrentFolder)
{
    test::makeFolders(folder / QStringLiteral("sub"));
    // The current folder belongs to the whole process, so it is put back for the tests that run
    // after this one.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    Profile profile = valid();
    profile.localFolder = QStringLiteral("sub");
    // Must be worked out while the temporary folder is current: "sub" has no meaning of its own
    // and is resolved at the moment of the call.
    const QString resolved = profile.validated().localFolder;
    QDir::setCurrent(previous);
    EXPECT_EQ(resolved, folder / QStringLiteral("sub"));
}

// Holds the defaults in place, since the other tests build on them: valid() relies on the port and
// the remote folder, and the equality test on the absent selections.
TEST(ProfileTest, NewProfileHasTheDefaults)
{
    const Profile profile;
    EXPECT_FALSE(profile.id.isNull());
    EXPECT_TRUE(profile.name.isEmpty() && profile.host.isEmpty() && profile.username.isEmpty()
                && profile.localFolder.isEmpty());
    EXPECT_EQ(profile.port, 21);
    EXPECT_EQ(profile.transport, TransferProtocol::ftps);
    EXPECT_EQ(profile.remoteFolder, QStringLiteral("/public_html"));
    // Nine patterns, one to a line, with no line feed after the last. They have 52 characters and
    // the eight line feeds between them bring the size to the 60 checked next.
    EXPECT_EQ(profile.exclusions, QStringLiteral(".git\n.svn\n.DS_Store\n.env\n.env.*\nnode_modules\n.build\n*.swp\n*~"));
    EXPECT_EQ(profile.exclusions.size(), 60);
    EXPECT_FALSE(profile.enabled);
    EXPECT_FALSE(profile.needsDownload);
    // Asks whether the optionals hold a value, not whether a selection chooses anything. An empty
    // selection that is present would fail here.
    EXPECT_FALSE(profile.initialDownloadSelection || profile.syncSelection);

    const Profile other;
    // Nothing but the id differs between two new profiles, and that alone makes them unequal.
    EXPECT_NE(profile.id, other.id);
    EXPECT_FALSE(profile == other);
}

// First two spellings of one text must be equal, then a change to any single field must make the
// profiles unequal.
TEST(ProfileTest, EqualityComparesEveryFieldAndCanonicalText)
{
    Profile a;
    // Four code units here against five in the decomposed form below, where the accent stands
    // alone. A plain comparison of the strings would call them different.
    a.name = QStringLiteral("Caf\u00E9");       // precomposed
    a.localFolder = QStringLiteral("/home/r\u00E9");
    Profile b = a;
    b.name = QStringLiteral("Cafe\u0301");      // decomposed: the same text
    b.localFolder = QStringLiteral("/home/re\u0301");
    EXPECT_TRUE(a == b);

    // One change for each of the 13 fields; a new field needs a line here, or a comparison that
    // forgets it goes unnoticed. The last two lines also show that a selection that is present
    // differs from an absent one, even when it has no rules.
    const QList<std::function<void(Profile &)>> changes = {
        [](Profile &p) { p.id = QUuid::createUuid(); },
        [](Profile &p) { p.name += QLatin1Char('x'); },
        [](Profile &p) { p.host = QStringLiteral("h"); },
        [](Profile &p) { p.port = 22; },
        [](Profile &p) { p.transport = TransferProtocol::ftp; },
        [](Profile &p) { p.username = QStringLiteral("u"); },
        [](Profile &p) { p.remoteFolder = QStringLiteral("/"); },
        [](Profile &p) { p.localFolder = QStringLiteral("/x"); },
        [](Profile &p) { p.exclusions.clear(); },
        [](Profile &p) { p.enabled = true; },
        [](Profile &p) { p.needsDownload = true; },
        [](Profile &p) { p.initialDownloadSelection = DownloadSelection(); },
        [](Profile &p) { p.syncSelection = DownloadSelection::everything(); },
    };
    for (qsizetype i = 0; i < changes.size(); ++i) {
        // Starts again from a copy, so exactly one field differs. The index in the message counts
        // from 0 for the id to 12 for the sync selection.
        Profile changed = a;
        changes[i](changed);
        EXPECT_FALSE(changed == a) << "field " << i;
    }
}

TEST(ProfileTest, StartGates)
{
    // It has a rule, but the rule is false, so it selects nothing. This is the case a test for
    // "has any rules" would get wrong.
    const DownloadSelection none(PathMap<bool>{{"a", false}});
    const DownloadSelection some(PathMap<bool>{{"a", true}});

    // With no download owed, no selection is required, and an absent sync selection is not an
    // empty one.
    Profile p;
    EXPECT_FALSE(p.requiresDownloadSelection());
    EXPECT_FALSE(p.hasEmptySyncSelection());
    EXPECT_NO_THROW(p.validateDownloadSelection());

    p.needsDownload = true;
    EXPECT_TRUE(p.requiresDownloadSelection());
    try {
        p.validateDownloadSelection();
        ADD_FAILURE() << "no error";
    } catch (const SyncError &error) {
        EXPECT_EQ(error.localizedDescription(), kDownload);
        // The comparison above follows kDownload wherever it goes; the fixed length notices when
        // the constant and the code change together.
        EXPECT_EQ(error.localizedDescription().size(), 127);
    }
    p.initialDownloadSelection = none;
    // Having made a selection is not enough; it must include something before the start is let
    // through.
    EXPECT_TRUE(p.requiresDownloadSelection());
    EXPECT_TRUE(p.hasEmptySyncSelection()) << "the initial selection is in effect for syncing";
    p.initialDownloadSelection = some;
    EXPECT_FALSE(p.requiresDownloadSelection());
    EXPECT_NO_THROW(p.validateDownloadSelection());
    EXPECT_FALSE(p.hasEmptySyncSelection());

    // From here on both selections are set and disagree. First the sync selection is empty and the
    // initial one is not, then the other way round, and both times the sync selection decides.
    p.syncSelection = none;
    EXPECT_TRUE(p.hasEmptySyncSelection()) << "the sync selection wins over the initial one";
    p.syncSelection = some;
    p.initialDownloadSelection = none;
    EXPECT_FALSE(p.hasEmptySyncSelection());
}

// Each field gets a value other than its default, so a field left out of the encoder or the
// decoder would come back as the default and break the equality.
TEST(ProfileJsonTest, RoundTripKeepsEveryField)
{
    Profile p;
    p.name = QStringLiteral("Site \u00E9");
    p.host = QStringLiteral("example.com");
    p.port = 2121;
    p.transport = TransferProtocol::implicitTLS;
    p.username = QStringLiteral("me");
    p.remoteFolder = QStringLiteral("/www");
    p.localFolder = QStringLiteral("/home/you/site");
    // CR LF and the missing final line break must survive: exclusions are kept as text, not split
    // and joined again.
    p.exclusions = QStringLiteral("*.log\r\ncache/");
    p.enabled = true;
    p.needsDownload = true;
    p.initialDownloadSelection = DownloadSelection(PathMap<bool>{{QString(), true}, {"cache", false}});
    // Present but without rules. It must not be written as if it were absent, which the check of
    // has_value() below would show.
    p.syncSelection = DownloadSelection();

    const QJsonObject json = p.toJson();
    EXPECT_EQ(json.value("id").toString(), uuidText(p.id));
    // 32 hexadecimal digits and four hyphens, so no braces around them.
    EXPECT_EQ(json.value("id").toString().size(), 36);
    EXPECT_EQ(json.value("id").toString(), json.value("id").toString().toUpper());
    // The file holds this text, so changing it would make saved profiles unreadable.
    EXPECT_EQ(json.value("transport").toString(), QStringLiteral("FTPS (implicit TLS)"));
    EXPECT_EQ(json.value("port").toInteger(), 2121);
    const Profile decoded = Profile::fromJson(json, QString());
    EXPECT_TRUE(decoded == p);
    EXPECT_TRUE(decoded.syncSelection.has_value() && decoded.syncSelection->rules().empty());

    Profile plain;
    plain.initialDownloadSelection.reset();
    const QJsonObject bare = plain.toJson();
    // QJsonObject gives its keys sorted, not in the order of writing. Absent selections leave no
    // key behind, not even one with null.
    EXPECT_EQ(bare.keys(), (QStringList{"enabled", "exclusions", "host", "id", "localFolder", "name",
                                        "needsDownload", "port", "remoteFolder", "transport", "username"}));
    EXPECT_TRUE(Profile::fromJson(bare, QString()) == plain);
}

TEST(ProfileJsonTest, OptionalSelectionsAndUnknownKeys)
{
    Profile p;
    QJsonObject json = p.toJson();
    // An explicit null reads as absent, the same as a missing key. The unknown key added next must
    // be passed over without an error.
    json.insert("syncSelection", QJsonValue::Null);
    json.insert("somethingNew", 42);
    const Profile decoded = Profile::fromJson(json, QString());
    EXPECT_FALSE(decoded.syncSelection.has_value());
    EXPECT_TRUE(decoded == p);
}

TEST(ProfileJsonTest, DecodingErrorsNameTheProblemAndItsPlace)
{
    // Name, host and username are empty here, and still it decodes: decoding looks at keys and
    // types, while the rules of validated() are a separate step.
    const QJsonObject good = Profile().toJson();
    struct Case {
        const char *what;
        std::function<void(QJsonObject &)> change;
        QString message;
    };
    // A missing key is reported in the object that lacks it, a wrong value at the value's own
    // place. The prefix "profiles[2]" comes from the caller and the decoder adds the rest.
    const QList<Case> cases = {
        {"missing exclusions", [](QJsonObject &o) { o.remove("exclusions"); },
         QStringLiteral("Missing key \"exclusions\" in profiles[2]")},
        {"unknown transport", [](QJsonObject &o) { o.insert("transport", "FTPX"); },
         QStringLiteral("Invalid transport \"FTPX\" in profiles[2].transport")},
        {"transport in other case", [](QJsonObject &o) { o.insert("transport", "ftp"); },
         QStringLiteral("Invalid transport \"ftp\" in profiles[2].transport")},
        {"transport not a string", [](QJsonObject &o) { o.insert("transport", 1); },
         QStringLiteral("Expected a string in profiles[2].transport, found a number")},
        {"bad UUID", [](QJsonObject &o) { o.insert("id", "not-a-uuid"); },
         QStringLiteral("Invalid UUID \"not-a-uuid\" in profiles[2].id")},
        {"UUID in braces", [](QJsonObject &o) { o.insert("id", "{6F1D3E2A-0000-4000-8000-000000000001}"); },
         QStringLiteral("Invalid UUID \"{6F1D3E2A-0000-4000-8000-000000000001}\" in profiles[2].id")},
        {"fractional port", [](QJsonObject &o) { o.insert("port", 21.5); },
         QStringLiteral("Expected an integer in profiles[2].port, found the number 21.5")},
        {"port as text", [](QJsonObject &o) { o.insert("port", "21"); },
         QStringLiteral("Expected an integer in profiles[2].port, found a string")},
        {"null name", [](QJsonObject &o) { o.insert("name", QJsonValue::Null); },
         QStringLiteral("Expected a string in profiles[2].name, found null")},
        {"enabled as number", [](QJsonObject &o) { o.insert("enabled", 1); },
         QStringLiteral("Expected a boolean in profiles[2].enabled, found a number")},
        {"selection without rules", [](QJsonObject &o) { o.insert("syncSelection", QJsonObject()); },
         QStringLiteral("Missing key \"rules\" in profiles[2].syncSelection")},
        {"rule not a boolean",
         [](QJsonObject &o) {
             // The rule's path has a slash in it, so it appears in brackets and quotes in the
             // message and not after a dot as field names do.
             o.insert("initialDownloadSelection", QJsonObject{{"rules", QJsonObject{{"a/b", "yes"}}}});
         },
         QStringLiteral("Expected a boolean in profiles[2].initialDownloadSelection.rules[\"a/b\"], found a string")},
    };
    for (const Case &c : cases) {
        QJsonObject json = good;
        c.change(json);
        // Stays empty when decoding succeeds, so a row that wrongly loads fails the comparison
        // below.
        QString message;
        try {
            Profile::fromJson(json, QStringLiteral("profiles[2]"));
        } catch (const SystemError &error) {
            message = error.localizedDescription();
        }
        EXPECT_EQ(message, c.message) << c.what;
    }
}

} // namespace
