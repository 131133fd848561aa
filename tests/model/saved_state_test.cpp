/*
 * Checks the saved document, profiles with their baselines and server dates, first as JSON text in
 * memory and then as a file in a folder. A sample state with awkward numbers goes out and back and
 * must return exactly, while broken documents must fail as a whole with a message that names the
 * place. The store's tests build on the same encoding and add what concerns the disk: modes,
 * missing files, and the old file staying as it was when a load or save fails. Some of them change
 * the umask or the environment of the process and put it back.
 */
#include "model/Errors.h"
#include "model/SavedState.h"
#include "model/StateStore.h"
#include "TestFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <bit>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <sys/stat.h>

using namespace corvane;

namespace {

// Each call makes a profile with a new id, so two samples are never equal. The local folder need
// not exist, because saving and loading do not validate profiles.
Profile sampleProfile(const QString &name)
{
    Profile p;
    p.name = name;
    p.host = QStringLiteral("ftp.example.com");
    p.username = QStringLiteral("me");
    p.localFolder = QStringLiteral("/home/you/") + name;
    return p;
}

// Two profiles, baselines for the first, server dates for the second.
SavedState sampleState()
{
    SavedState state;
    // The id is needed again as the key of the baselines, so the profile is kept in a variable and
    // not built inside the list.
    const Profile first = sampleProfile(QStringLiteral("first"));
    Profile second = sampleProfile(QStringLiteral("second \u00E9"));
    second.transport = TransferProtocol::ftp;
    second.syncSelection = DownloadSelection(PathMap<bool>{{"site", true}});
    state.profiles = {first, second};
    // The values sit at the limits: 0.1 + 0.2 needs 17 digits to come back, and the inodes are
    // 2^64 - 1, 2^63 and 2^63 - 1, on both sides of where a signed 64-bit integer ends. One path
    // has quotes and an accent in it, so that keys need escaping.
    state.baselines.insert(uuidText(first.id),
                           Baseline{{"index.html", Fingerprint{120, 1700000000.123456789, 42}},
                                    {"dir/caf\u00E9 \"x\".txt", Fingerprint{0, 0.1 + 0.2, 1}},
                                    {"big/inode", Fingerprint{std::numeric_limits<int64_t>::max(), 1e-300,
                                                              std::numeric_limits<uint64_t>::max()}},
                                    {"edge/inode", Fingerprint{-1, -12.5, uint64_t(1) << 63}},
                                    {"just/below", Fingerprint{1, 1.0, (uint64_t(1) << 63) - 1}}});
    // Filled for the second profile alone, while the baselines belong to the first: neither map
    // needs an entry for each profile.
    state.remoteDates = QMap<QString, RemoteDates>{
        {uuidText(second.id), RemoteDates{{"site/a.html", 721692800.987654321}, {"site/b", -0.000001}}}};
    return state;
}

// The message of a failed load, or an empty text when the document loads, so an unexpected success
// shows up as a difference from the expected message.
QString decodeError(const QByteArray &json)
{
    try {
        SavedState::fromJson(json);
    } catch (const SystemError &error) {
        return error.localizedDescription();
    }
    return QString();
}

// Absent server dates and an empty map of them are two different states, and each must survive the
// round trip as what it was.
TEST(SavedStateTest, EmptyDocument)
{
    const SavedState empty;
    EXPECT_TRUE(empty.profiles.isEmpty());
    EXPECT_TRUE(empty.baselines.isEmpty());
    EXPECT_FALSE(empty.remoteDates.has_value());

    const QByteArray json = empty.toJson();
    // No "remoteDates" key and no null in its place when there are none.
    EXPECT_EQ(QJsonDocument::fromJson(json).object().keys(), (QStringList{"baselines", "profiles"}));
    const SavedState decoded = SavedState::fromJson(json);
    EXPECT_TRUE(decoded == empty);
    EXPECT_FALSE(decoded.remoteDates.has_value()) << "absent stays absent, not empty";

    SavedState withEmptyDates;
    // Makes the optional hold an empty map, which has to be written out, unlike the absent one
    // above.
    withEmptyDates.remoteDates.emplace();
    const SavedState back = SavedState::fromJson(withEmptyDates.toJson());
    EXPECT_TRUE(back.remoteDates.has_value() && back.remoteDates->isEmpty()) << "empty stays empty, not absent";
}

TEST(SavedStateTest, RoundTripIsExact)
{
    const SavedState state = sampleState();
    const QByteArray json = state.toJson();
    // The sample's exclusions do hold line feeds, but JSON writes those as an escape, so a raw one
    // could come only from layout.
    EXPECT_FALSE(json.contains('\n')) << "compact";
    const SavedState decoded = SavedState::fromJson(json);
    EXPECT_TRUE(decoded == state);

    // Bit for bit: == alone would let -0.0 pass for 0.0.
    const QString key = uuidText(state.profiles[0].id);
    // A named copy, because value() returns one: the references taken from at() in the loop would
    // dangle if they pointed into a temporary.
    const Baseline decodedBaseline = decoded.baselines.value(key);
    for (const auto &[path, fingerprint] : state.baselines.value(key)) {
        const Fingerprint &back = decodedBaseline.at(path);
        EXPECT_EQ(back.size, fingerprint.size) << path.text().toStdString();
        EXPECT_EQ(std::signbit(back.modified), std::signbit(fingerprint.modified));
        EXPECT_EQ(back.modified, fingerprint.modified) << path.text().toStdString();
        EXPECT_EQ(back.inode, fingerprint.inode) << path.text().toStdString();
    }
    const QString other = uuidText(state.profiles[1].id);
    EXPECT_EQ(decoded.remoteDates->value(other).at("site/a.html"), 721692800.987654321);
    EXPECT_EQ(decoded.profiles[1].syncSelection, state.profiles[1].syncSelection);
}

TEST(SavedStateTest, ReadsTheFileForm)
{
    // The key uses the escaped slash "\/", which must read as a plain one. The null stands for
    // absent dates, and the unknown member is skipped with all it holds.
    const QByteArray json = R"({"profiles":[],"baselines":{"P":{"a\/b.txt":{"size":3,"modified":1.5,"inode":7}}},)"
                            R"("remoteDates":null,"extra":{"ignored":true}})";
    const SavedState state = SavedState::fromJson(json);
    EXPECT_FALSE(state.remoteDates.has_value());
    EXPECT_EQ(state.baselines.value("P").at("a/b.txt"), (Fingerprint{3, 1.5, 7}));

    // An inode above 2^63 that another writer put down as a plain number.
    const SavedState large =
        SavedState::fromJson(R"({"profiles":[],"baselines":{"P":{"f":{"size":0,"modified":0,"inode":18446744073709549568}}}})");
    // This is 2^64 - 2048, the largest double below 2^64, so the expected value is the same
    // whether the number is read as an integer or by way of a double.
    EXPECT_EQ(large.baselines.value("P").at("f").inode, 18446744073709549568ull);
}

// Works on the text itself, because QJsonObject sorts its keys and would hide the order in which
// they were written.
TEST(SavedStateTest, WritesProfileKeysInFieldOrderAndLargeInodesUnsigned)
{
    const SavedState state = sampleState();
    const QByteArray json = state.toJson();

    // The keys of each profile, in the order they stand in the file.
    const QStringList order{"id", "name", "host", "port", "transport", "username", "remoteFolder", "localFolder",
                            "exclusions", "enabled", "needsDownload", "initialDownloadSelection", "syncSelection"};
    // Cuts out the profiles array. This counts on "baselines" following it directly, with no white
    // space between.
    const qsizetype from = json.indexOf("\"profiles\":[");
    const QByteArray profiles = json.mid(from, json.indexOf("],\"baselines\"") - from);
    // Splitting at each opening brace also breaks off the nested selection objects. Pieces that
    // start with the id are the beginnings of profiles, and the others are dropped.
    QList<QByteArray> objects = profiles.split('{');
    objects.removeIf([](const QByteArray &piece) { return !piece.startsWith("\"id\""); });
    ASSERT_EQ(objects.size(), 2);
    for (qsizetype which = 0; which < objects.size(); ++which) {
        // Keyed by the offset in the text, so walking the map gives the keys in file order. A key
        // that is not found has offset -1 and is left out.
        std::map<qsizetype, QString> found;
        for (const QString &key : order) {
            if (const qsizetype at = objects[which].indexOf('"' + key.toLatin1() + "\":"); at >= 0)
                found.emplace(at, key);
        }
        QStringList seen;
        for (const auto &[at, key] : found)
            seen.append(key);
        // The first 11 keys are written each time and the two selections only when set. So the
        // first sample profile has 11 keys and the second 12.
        QStringList expected = order.mid(0, 11);
        if (state.profiles[which].syncSelection)
            expected.append("syncSelection");
        EXPECT_EQ(seen, expected) << "profile " << which;
    }

    // Inodes of 2^63 and more are written as the unsigned numbers they are,
    // and read back exactly.
    EXPECT_TRUE(json.contains("\"inode\":18446744073709551615}")) << json.toStdString();
    EXPECT_TRUE(json.contains("\"inode\":9223372036854775808}"));
    // A signed conversion would turn 2^64 - 1 into -1. The test looks for the minus sign right
    // after the inode key, since sizes and dates may well be negative.
    EXPECT_FALSE(json.contains("\"inode\":-"));
    EXPECT_EQ(SavedState::fromJson(json), state);

    // The signed form earlier versions wrote reads as the same inode, and
    // text that only looks like such a member is left alone.
    const QByteArray older = R"({"profiles":[],"baselines":{"P":{"f":{"size":0,"modified":0,"inode":-1},)"
                             R"("\"inode\":9223372036854775809":{"inode":9223372036854775809,"size":1,"modified":0}}}})";
    // In this text -1 stands for 2^64 - 1. The second entry's path itself reads like an inode
    // member, and its own inode is 2^63 + 1, so a search and replace over the raw text would
    // damage the path.
    const SavedState read = SavedState::fromJson(older);
    EXPECT_EQ(read.baselines.value("P").at("f").inode, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(read.baselines.value("P").at("\"inode\":9223372036854775809").inode, 9223372036854775809ull);
}

TEST(SavedStateTest, DecodingFailuresNameTheProblem)
{
    // Edited through QJsonObject, which holds inodes of 2^63 and more only
    // as doubles: the sample keeps smaller ones here.
    SavedState sample = sampleState();
    for (Baseline &baseline : sample.baselines) {
        // Clears the top bit: 2^64 - 1 becomes 2^63 - 1 and 2^63 becomes 0, both of which a signed
        // 64-bit integer can hold.
        for (auto &[path, fingerprint] : baseline)
            fingerprint.inode &= ~(uint64_t(1) << 63);
    }
    const QByteArray good = sample.toJson();
    const QJsonObject object = QJsonDocument::fromJson(good).object();
    // Each edit gets its own copy of the parsed sample, so the faults do not add up from case to
    // case.
    auto edited = [&](const std::function<void(QJsonObject &)> &edit) {
        QJsonObject copy = object;
        edit(copy);
        return QJsonDocument(copy).toJson(QJsonDocument::Compact);
    };
    const QString first = uuidText(sampleState().profiles[0].id);

    struct Case {
        const char *what;
        QByteArray json;
        QString message;
    };
    // The text of the first case is 13 bytes long, so its offset is where the input ends. In the
    // places, simple keys follow a dot, while ids and file names with a dot in them stand in
    // brackets and quotes.
    const QList<Case> cases = {
        {"malformed", R"({"profiles":[)", QStringLiteral("The saved state is not valid JSON: unterminated array at offset 13")},
        {"not an object", "[]", QStringLiteral("Expected an object in the top-level value, found an array")},
        {"no baselines", edited([](QJsonObject &o) { o.remove("baselines"); }),
         QStringLiteral("Missing key \"baselines\" in the top-level value")},
        {"no profiles", edited([](QJsonObject &o) { o.remove("profiles"); }),
         QStringLiteral("Missing key \"profiles\" in the top-level value")},
        {"bad transport",
         edited([](QJsonObject &o) {
             // Qt's JSON values are copies, so a change deep inside has to be put back level by
             // level: object into array, array into document.
             QJsonArray profiles = o.value("profiles").toArray();
             QJsonObject p = profiles[1].toObject();
             p.insert("transport", "SFTP");
             profiles[1] = p;
             o.insert("profiles", profiles);
         }),
         QStringLiteral("Invalid transport \"SFTP\" in profiles[1].transport")},
        {"fingerprint without inode",
         edited([&](QJsonObject &o) {
             QJsonObject baselines = o.value("baselines").toObject();
             QJsonObject entries = baselines.value(first).toObject();
             // Replaces or adds the entry with one that has size and modified but no inode. The
             // message names the entry, not a path that ends in the missing key.
             entries.insert("index.html", QJsonObject{{"size", 1}, {"modified", 2}});
             baselines.insert(first, entries);
             o.insert("baselines", baselines);
         }),
         QStringLiteral("Missing key \"inode\" in baselines[\"%1\"][\"index.html\"]").arg(first)},
        {"date as text",
         edited([](QJsonObject &o) { o.insert("remoteDates", QJsonObject{{"P", QJsonObject{{"x", "today"}}}}); }),
         QStringLiteral("Expected a number in remoteDates.P.x, found a string")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodeError(c.json), c.message) << c.what;
}

TEST(SavedStateTest, LoneSurrogateEscapesFailToLoadAndPairsRoundTrip)
{
    // No UTF-8 can carry a lone surrogate: loaded, it would be saved back as
    // something else, so such a file fails as invalid UTF-8 does.
    const SavedState state = sampleState();
    const QByteArray good = state.toJson();
    const QString first = uuidText(state.profiles[0].id);
    // The backslashes are doubled, so the document holds the escape as ASCII text and is itself
    // valid UTF-8. A bad key is placed in the object that contains it, a bad value at the value.
    const struct {
        const char *where;
        QByteArray from;
        QByteArray to;
        QString path;
    } cases[] = {
        {"baseline key", "\"index.html\"", "\"\\ud800index.html\"", QStringLiteral("baselines[\"%1\"]").arg(first)},
        {"low half alone", "\"index.html\"", "\"index\\uDC00.html\"", QStringLiteral("baselines[\"%1\"]").arg(first)},
        {"reversed pair", "\"index.html\"", "\"\\udc00\\ud800\"", QStringLiteral("baselines[\"%1\"]").arg(first)},
        {"profile name", "\"first\"", "\"fir\\ud83dst\"", QStringLiteral("profiles[0].name")},
    };
    for (const auto &c : cases) {
        QByteArray json = good;
        // Without this, a change to the sample would make the replacement do nothing, and the case
        // would test an intact document.
        ASSERT_TRUE(json.contains(c.from)) << c.where;
        // The quotes are part of what is searched for, so "first" matches the profile's name and
        // not the end of its local folder, which has a slash before it.
        json.replace(c.from, c.to);
        EXPECT_EQ(decodeError(json), QStringLiteral("The saved state is not valid JSON: a lone surrogate escape in ") + c.path)
            << c.where;
    }

    // An escaped pair is one character and is kept.
    QByteArray paired = good;
    // The two halves combine as 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, the character looked for
    // below.
    paired.replace("\"index.html\"", "\"\\ud83d\\ude00.html\"");
    const SavedState decoded = SavedState::fromJson(paired);
    EXPECT_TRUE(decoded.baselines.value(first).contains(RelativePath(QStringLiteral("\U0001F600.html"))));
    EXPECT_EQ(SavedState::fromJson(decoded.toJson()), decoded);
}

TEST(SavedStateTest, NumbersJsonCannotHoldAreAnEncodingError)
{
    SavedState state;
    // JSON has no way to write NaN. The encoder must refuse and say where the number stands, not
    // write null or text that no longer loads.
    state.remoteDates = QMap<QString, RemoteDates>{{"P", RemoteDates{{"a", std::nan("")}}}};
    try {
        state.toJson();
        ADD_FAILURE() << "no error";
    } catch (const SystemError &error) {
        EXPECT_EQ(error.localizedDescription(), QStringLiteral("Cannot encode the number nan in remoteDates.P.a as JSON"));
    }
}

// A document with one baseline entry and one server date, each given as text.
QByteArray document(const QByteArray &fingerprint, const QByteArray &dates = R"({"P":{"d":1}})")
{
    // The arguments go in as raw text, not as values, so a case can pass numbers and strings that
    // no JSON writer would produce.
    return R"({"profiles":[],"baselines":{"P":{"f":)" + fingerprint + R"(}},"remoteDates":)" + dates + "}";
}

// Each case either loads and satisfies a condition or fails with a message that starts as given.
// Together they fix the number grammar, the integer ranges, the text escapes, how duplicate keys
// are settled, and which of several faults is reported.
TEST(SavedStateTest, DecodingEdgeCases)
{
    const QString notJson = QStringLiteral("The saved state is not valid JSON: ");
    struct Case {
        const char *what;
        QByteArray json;
        // Left empty for a document that must fail; the loop below uses that to tell the two kinds
        // of case apart.
        std::function<bool(const SavedState &)> holds; // for a document that loads
        QString message;                                // for one that fails: its start
    };
    const auto fingerprint = [](const SavedState &state) { return state.baselines.value("P").at("f"); };
    const auto date = [](const SavedState &state, const char *path) { return state.remoteDates->value("P").at(path); };
    // An integer may be written with a fraction or exponent if its value is whole: 1.5e3 is the
    // size 1500, and 1.5 is refused. Inodes go up to 2^64 - 1, and negative ones wrap, so -2 is
    // 2^64 - 2. Sizes are signed and end below 2^63. Bad syntax anywhere, even in an ignored
    // member, comes before a wrong value. Among wrong values in one map the smaller key is
    // reported, so "a" wins over "z" although it stands later.
    const QList<Case> cases = {
        // A server date for a file named "inode" is a date like any other.
        {"date of a file named inode", document(R"({"size":1,"modified":2,"inode":3})", R"({"P":{"inode":9223372036854777856}})"),
         [&](const SavedState &s) { return date(s, "inode") == 9223372036854777856.0; }, QString()},
        {"size named inode elsewhere", R"({"profiles":[],"baselines":{},"extra":{"inode":18446744073709551615}})",
         [](const SavedState &s) { return s.baselines.isEmpty(); }, QString()},
        // Numbers as JSON writes them, and no other way.
        {"inode with a leading zero", document(R"({"size":1,"modified":2,"inode":018446744073709551615})"), {}, notJson},
        {"size with a leading zero", document(R"({"size":01,"modified":2,"inode":3})"), {}, notJson},
        {"number ending in a point", document(R"({"size":1,"modified":2.,"inode":3})"), {}, notJson},
        {"number starting with a point", document(R"({"size":1,"modified":.5,"inode":3})"), {}, notJson},
        {"number beyond a double", document(R"({"size":1,"modified":1e400,"inode":3})"), {}, notJson},
        {"largest inode", document(R"({"size":1,"modified":2,"inode":18446744073709551615})"),
         [&](const SavedState &s) { return fingerprint(s).inode == std::numeric_limits<uint64_t>::max(); }, QString()},
        {"inode of 2^64", document(R"({"size":1,"modified":2,"inode":18446744073709551616})"), {},
         QStringLiteral("Expected an integer in baselines.P.f.inode, found the number 1.8446744073709552e+19")},
        {"inode in the signed form", document(R"({"size":1,"modified":2,"inode":-2})"),
         [&](const SavedState &s) { return fingerprint(s).inode == std::numeric_limits<uint64_t>::max() - 1; }, QString()},
        {"inode with an exponent", document(R"({"size":1,"modified":2,"inode":1e19})"),
         [&](const SavedState &s) { return fingerprint(s).inode == 10000000000000000000ull; }, QString()},
        {"size as an integral double", document(R"({"size":1.5e3,"modified":2,"inode":3})"),
         [&](const SavedState &s) { return fingerprint(s).size == 1500; }, QString()},
        {"size of 2^63", document(R"({"size":9223372036854775808,"modified":2,"inode":3})"), {},
         QStringLiteral("Expected an integer in baselines.P.f.size, found the number 9.2233720368547758e+18")},
        {"size with a fraction", document(R"({"size":1.5,"modified":2,"inode":3})"), {},
         QStringLiteral("Expected an integer in baselines.P.f.size, found the number 1.5")},
        {"negative zero date", document(R"({"size":1,"modified":2,"inode":3})", R"({"P":{"d":-0}})"),
         [&](const SavedState &s) { return std::signbit(date(s, "d")); }, QString()},
        {"date beyond 64-bit integers", document(R"({"size":1,"modified":2,"inode":3})", R"({"P":{"d":100000000000000000000000}})"),
         [&](const SavedState &s) { return date(s, "d") == 1e23; }, QString()},
        // Texts.
        {"escapes in a path", document(R"({"size":1,"modified":2,"inode":3})", R"({"P":{"a\/b \"q\" \\ \t\u00e9\ud83d\ude00":1}})"),
         [&](const SavedState &s) { return date(s, "a/b \"q\" \\ \t\u00e9\U0001F600") == 1; }, QString()},
        {"control character in a string", document(R"({"size":1,"modified":2,"inode":3})", "{\"P\":{\"a\tb\":1}}"), {}, notJson},
        {"unknown escape", document(R"({"size":1,"modified":2,"inode":3})", R"({"P":{"a\qb":1}})"), {}, notJson},
        {"invalid UTF-8", document(R"({"size":1,"modified":2,"inode":3})", "{\"P\":{\"a\xff\":1}}"), {}, notJson},
        {"lone surrogate in a date's path", document(R"({"size":1,"modified":2,"inode":3})", R"({"P":{"\udead":1}})"), {},
         notJson + QStringLiteral("a lone surrogate escape in remoteDates.P")},
        // Duplicate keys: the last one counts, even over a wrong earlier one.
        {"duplicate member", document(R"({"size":1,"modified":2,"inode":3,"size":4})"),
         [&](const SavedState &s) { return fingerprint(s).size == 4; }, QString()},
        {"wrong member replaced", document(R"({"size":"x","modified":2,"inode":3,"size":4})"),
         [&](const SavedState &s) { return fingerprint(s).size == 4; }, QString()},
        {"member replaced by a wrong one", document(R"({"size":4,"modified":2,"inode":3,"size":"x"})"), {},
         QStringLiteral("Expected an integer in baselines.P.f.size, found a string")},
        {"duplicate path", R"({"profiles":[],"baselines":{"P":{"f":{"size":1,"modified":2,"inode":3},"f":{"size":5,"modified":2,"inode":3}}}})",
         [&](const SavedState &s) { return s.baselines.value("P").size() == 1 && fingerprint(s).size == 5; }, QString()},
        {"wrong path replaced", R"({"profiles":[],"baselines":{"P":{"f":7,"f":{"size":5,"modified":2,"inode":3}}}})",
         [&](const SavedState &s) { return fingerprint(s).size == 5; }, QString()},
        {"duplicate top-level key", R"({"profiles":[],"baselines":7,"remoteDates":{},"baselines":{},"remoteDates":null})",
         [](const SavedState &s) { return s.baselines.isEmpty() && !s.remoteDates; }, QString()},
        // Of several faults, the one a reader of the whole text meets first.
        {"smallest key first", R"({"profiles":[],"baselines":{"P":{"z":1,"a":2}}})", {},
         QStringLiteral("Expected an object in baselines.P.a, found a number")},
        {"missing before wrong", R"({"profiles":[],"baselines":{"P":{"f":{"size":"x","modified":2}}}})", {},
         QStringLiteral("Expected an integer in baselines.P.f.size, found a string")},
        {"malformed text before a wrong value", R"({"profiles":[],"baselines":{"P":{"f":1}},"extra":[1,]})", {}, notJson},
        {"malformed text in an ignored member", R"({"profiles":[],"baselines":{},"extra":{"a":[tru]}})", {}, notJson},
        {"lone surrogate before a wrong value", R"({"profiles":[],"baselines":{"P":{"f":1}},"extra":"\ud800"})", {},
         notJson + QStringLiteral("a lone surrogate escape in extra")},
        // The document as a whole.
        {"trailing text", R"({"profiles":[],"baselines":{}} {})", {}, notJson},
        {"a bare value", "7", {}, notJson},
        {"nothing", "", {}, notJson},
        {"an array", R"([{"profiles":[],"baselines":{}}])", {}, QStringLiteral("Expected an object in the top-level value, found an array")},
    };
    for (const Case &c : cases) {
        try {
            // Loading is inside the try block together with the condition, so a refusal of a
            // document that should load is reported with its case and the loop goes on.
            const SavedState state = SavedState::fromJson(c.json);
            if (c.holds)
                EXPECT_TRUE(c.holds(state)) << c.what;
            else
                ADD_FAILURE() << c.what << ": loaded";
        } catch (const SystemError &error) {
            // Reached by a case that should have loaded: it fails here and shows the decoder's
            // reason.
            EXPECT_FALSE(c.holds) << c.what << ": " << error.localizedDescription().toStdString();
            if (!c.holds) {
                // Compares just the start, so the cases for bad syntax need not spell out the
                // detail and offset.
                EXPECT_TRUE(error.localizedDescription().startsWith(c.message))
                    << c.what << ": " << error.localizedDescription().toStdString();
            }
        }
    }
}

TEST(SavedStateTest, DoublesRoundTripBitForBit)
{
    // Zero with both signs, the smallest and largest magnitudes, values that need 17 digits, and
    // whole numbers too large for a signed 64-bit integer. 9007199254740993 is 2^53 + 1, which a
    // double cannot hold, so the number tested is its neighbour 2^53.
    const double numbers[] = {0.0, -0.0, 0.1 + 0.2, 1e22, 1e23, 9007199254740993.0, -12.5, 1700000000.123456789,
                              std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                              std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), 1e-300,
                              721692800.987654321, 0x1p63, 0x1p64, 123456789012345678.0};
    SavedState state;
    RemoteDates dates;
    Baseline baseline;
    int index = 0;
    for (const double number : numbers) {
        // The path is taken before the index goes up, so path "0" has size and inode 1. Each
        // number is stored twice, as a server date and as a modification time, because both must
        // be exact.
        const QString path = QString::number(index++);
        dates.insert_or_assign(path, number);
        baseline.insert_or_assign(path, Fingerprint{index, number, uint64_t(index)});
    }
    state.baselines.insert("P", baseline);
    state.remoteDates = QMap<QString, RemoteDates>{{"P", dates}};
    const SavedState back = SavedState::fromJson(state.toJson());
    // Starts the count again, so the second loop builds the same paths in the same order.
    index = 0;
    for (const double number : numbers) {
        const QString path = QString::number(index++);
        // Compares the bits, because 0.0 == -0.0 holds while their bits differ in the sign.
        EXPECT_EQ(std::bit_cast<uint64_t>(back.remoteDates->value("P").at(path)), std::bit_cast<uint64_t>(number))
            << number;
        EXPECT_EQ(std::bit_cast<uint64_t>(back.baselines.value("P").at(path).modified), std::bit_cast<uint64_t>(number))
            << number;
    }
}

class StateStoreTest : public ::testing::Test {
protected:
    // Stands in for the user's data folder, so the tests do not touch real saved profiles.
    test::TempFolder temp;
};

// A first start has no file yet, and that is an ordinary empty state and not an error. Loading
// must not write one either.
TEST_F(StateStoreTest, MissingFileReadsAsEmptyAndCreatesNothing)
{
    const StateStore store(temp.path());
    const SavedState state = store.load();
    EXPECT_TRUE(state == SavedState());
    EXPECT_FALSE(state.remoteDates.has_value());
    EXPECT_FALSE(QFile::exists(temp / "profiles.json"));
    EXPECT_EQ(store.filePath(), temp / "profiles.json");

    // A dangling link counts by its target.
    test::makeLink(temp / "nowhere.json", temp / "profiles.json");
    // The link exists but leads nowhere. Looking at the link itself would find a file and then
    // fail to open it.
    EXPECT_TRUE(store.load() == SavedState());
}

TEST_F(StateStoreTest, NewFoldersArePrivateAndExistingOnesKeepTheirMode)
{
    const QString folder = temp / "a/b/Corvane";
    // A umask can only take permissions away, so with the usual one a folder asked for with too
    // wide a mode could still look private. With 0 the mode on disk is the one that was asked for.
    const mode_t previous = ::umask(0);
    // None of the three levels exists yet, so the parents are created on the way and must be
    // private as well.
    const StateStore store(folder);
    ::umask(previous);
    EXPECT_EQ(store.folder(), folder);
    EXPECT_EQ(test::mode(temp / "a"), 0700u);
    EXPECT_EQ(test::mode(temp / "a/b"), 0700u);
    EXPECT_EQ(test::mode(folder), 0700u);

    test::makeFolders(temp / "open");
    // Sets the mode outright, so the test does not depend on what the umask left of it.
    ASSERT_EQ(::chmod(QFile::encodeName(temp / "open").constData(), 0755), 0);
    const StateStore existing(temp / "open");
    EXPECT_EQ(test::mode(temp / "open"), 0755u);

    test::writeFile(temp / "file");
    // A path below a plain file cannot be created, and in the next line the path is there but is
    // no folder. Both must fail when the store is built, not at the first save.
    EXPECT_THROW(StateStore(temp / "file/sub"), SystemError);
    EXPECT_THROW(StateStore(temp / "file"), SystemError);
}

TEST_F(StateStoreTest, SaveWritesAPrivateFileThatLoadsBack)
{
    const StateStore store(temp.path());
    const SavedState state = sampleState();
    // Cleared for the save, so that the 0600 below comes from the store and not from the umask.
    const mode_t previous = ::umask(0);
    store.save(state);
    ::umask(previous);
    EXPECT_EQ(test::mode(store.filePath()), 0600u);
    EXPECT_TRUE(store.load() == state);

    // Replacing a wider file leaves it private too.
    ASSERT_EQ(::chmod(QFile::encodeName(store.filePath()).constData(), 0644), 0);
    // The file was just opened to others with 0644. The new content must not take over the mode of
    // the file it replaces.
    store.save(SavedState());
    EXPECT_EQ(test::mode(store.filePath()), 0600u);
    EXPECT_TRUE(store.load() == SavedState());
    // Hidden files are listed too, since a temporary file may well have a name that starts with a
    // dot.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"profiles.json"})
        << "no temporary file stays behind";
}

TEST_F(StateStoreTest, FailedLoadNamesTheFileAndLeavesItUntouched)
{
    const StateStore store(temp.path());
    QJsonObject object = QJsonDocument::fromJson(sampleState().toJson()).object();
    QJsonArray profiles = object.value("profiles").toArray();
    QJsonObject p = profiles[0].toObject();
    p.insert("transport", "FTPX");
    profiles[0] = p;
    object.insert("profiles", profiles);
    // In QJsonObject the sample's inode 2^64 - 1 turns into the double 2^64, which is out of
    // range. The message expected is still the one about the transport, so profiles must be read
    // before baselines.
    const QByteArray wrongValue = QJsonDocument(object).toJson();
    const QByteArray good = sampleState().toJson();
    // Cuts the text three bytes into the key, after the quote and "in", so it ends inside a
    // string.
    const QByteArray malformed = good.left(good.indexOf("\"index.html") + 3);

    // The decoder knows nothing of files; the store adds this to the end of its message.
    const QString file = QStringLiteral(" (file \"%1\")").arg(store.filePath());
    const struct {
        const char *what;
        QByteArray text;
        QString message;
    } cases[] = {
        {"a wrong value", wrongValue, QStringLiteral("Invalid transport \"FTPX\" in profiles[0].transport") + file},
        {"malformed text", malformed,
         QStringLiteral("The saved state is not valid JSON: unterminated string at offset %1").arg(malformed.size() + 1) + file},
    };
    for (const auto &c : cases) {
        test::writeFile(store.filePath(), c.text);
        // Wider than the mode a save gives, so a load that rewrote or repaired the file would show
        // in the mode even if the bytes were the same.
        ASSERT_EQ(::chmod(QFile::encodeName(store.filePath()).constData(), 0644), 0);
        try {
            store.load();
            ADD_FAILURE() << c.what << ": the whole load must fail";
        } catch (const SystemError &error) {
            EXPECT_EQ(error.localizedDescription(), c.message) << c.what;
        }
        // The file is all the user has left to recover from, so a failed load must not change a
        // byte of it.
        EXPECT_EQ(test::readFile(store.filePath()), c.text) << c.what;
        EXPECT_EQ(test::mode(store.filePath()), 0644u) << c.what;
    }
}

TEST_F(StateStoreTest, FailedSaveKeepsTheOldFile)
{
    const StateStore store(temp.path());
    store.save(sampleState());
    const QByteArray before = test::readFile(store.filePath());

    SavedState broken = sampleState();
    // Infinity cannot be written as JSON, so the save fails while encoding. The file on disk must
    // still hold the earlier state in full.
    broken.remoteDates = QMap<QString, RemoteDates>{{"P", RemoteDates{{"a", INFINITY}}}};
    EXPECT_THROW(store.save(broken), SystemError);
    EXPECT_EQ(test::readFile(store.filePath()), before);
}

TEST_F(StateStoreTest, DefaultFolderIsInTheUsersDataFolder)
{
    // Null when the variable is not set and merely empty when it is set to nothing, so the
    // restoring code can tell the two apart.
    const QByteArray home = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(temp / "data"));
    // Built without a folder, so it looks up the data folder at this point, and the variable has
    // to be set beforehand.
    const StateStore store;
    if (home.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", home);
    // The store adds its own folder to the one named by the variable. Neither level existed, so
    // creating both is part of the test.
    EXPECT_EQ(store.folder(), temp / "data/Corvane");
    EXPECT_EQ(test::mode(temp / "data/Corvane"), 0700u);
}

} // namespace
