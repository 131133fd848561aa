// The curl runner without a server: the configuration text, quoting, the
// refusals made before anything is created, and what a failed or cancelled
// curl run reports. curl is the real /usr/bin/curl throughout.

#include "TransportTestSupport.h"

#include "model/Errors.h"
#include "transport/CurlVersion.h"
#include "transport/FTPTransport.h"
#include "transport/TransportText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <arpa/inet.h>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace corvane;
using namespace corvane::testing;

namespace {

// A loopback TCP port: with listen, one that accepts connections and never
// says a word; without, one nothing listens on (connections are refused).
class LoopbackPort {
public:
    // The two kinds of port give the runs two distinct outcomes: a refused connection ends curl at
    // once with its error 7, while a silent server leaves curl waiting until something stops it.
    explicit LoopbackPort(bool listening)
    {
        // Close-on-exec keeps this socket out of the curl processes that the tests start.
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port is left at zero, so bind lets the kernel pick a free one and getsockname then
        // writes the chosen number back into the same address. No fixed number can collide with
        // another program's.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), length);
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length);
        // The number arrives in network byte order. It is kept apart from the descriptor, so
        // port() still answers after the closed variant has given its socket back.
        m_port = ntohs(address.sin_port);
        // The kernel completes connections for a listening socket without any accept call, so a
        // client connects and then hears nothing. The closed variant only needed bind to learn a
        // number that was free.
        if (listening)
            ::listen(m_fd, 8);
        else
            close();
    }
    ~LoopbackPort() { close(); }
    int port() const { return m_port; }

private:
    // Runs from the constructor for a closed port and again from the destructor. Resetting the
    // descriptor to -1 makes the second call do nothing, instead of closing a number that may by
    // then belong to another file.
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int m_fd = -1;
    int m_port = 0;
};

// Each transport gets a control of its own, so cancelling one in a test leaves the others running.
FTPTransport transport(const Profile &profile, const QString &password)
{
    return FTPTransport(profile, password, newControl());
}

// Splitting "a\nb\n" gives "a", "b" and an empty last part, which is checked and dropped. If the
// final line feed is missing, the failure is recorded and the real last line is dropped in its
// place.
QStringList lines(const QString &text)
{
    QStringList result = text.split(QLatin1Char('\n'));
    EXPECT_EQ(result.last(), QString()) << "the text must end with a line feed";
    result.removeLast();
    return result;
}

} // namespace

TEST(Configuration, PlainFtpHasThirteenLinesThenTheCallersOptions)
{
    Profile profile = loopbackProfile(2121);
    profile.username = QStringLiteral("test");
    // The password holds both a quote and a backslash, so the user line below shows that each gets
    // a backslash before it.
    const FTPTransport ftp = transport(profile, QStringLiteral("pa\"ss\\word"));

    // The url line joins the remote folder "/site" and the relative path. The folder's own slash
    // after the separating one makes "//site", which curl takes as a path from the server's root,
    // and the space becomes %20.
    const QString text = ftp.configuration(QStringLiteral("docs/a b.txt"), false,
                                           {{QStringLiteral("head"), std::nullopt},
                                            {QStringLiteral("write-out"), QStringLiteral("/tmp/x y")}});
    // The whole list is compared, so an added, lost or moved line fails. The caller's options come
    // last and in their given order: one without a value is a bare word, one with a value is
    // quoted.
    const QStringList expected = {
        QStringLiteral("silent"),
        QStringLiteral("show-error"),
        QStringLiteral("globoff"),
        QStringLiteral("connect-timeout = \"15\""),
        QStringLiteral("max-time = \"600\""),
        QStringLiteral("speed-time = \"30\""),
        QStringLiteral("speed-limit = \"1\""),
        QStringLiteral("ftp-pasv"),
        QStringLiteral("proxy = \"\""),
        QStringLiteral("proto = \"=ftp,ftps\""),
        QStringLiteral("user = \"test:pa\\\"ss\\\\word\""),
        QStringLiteral("url = \"ftp://127.0.0.1:2121//site/docs/a%20b.txt\""),
        QStringLiteral("quote = \"*OPTS UTF8 ON\""),
        QStringLiteral("head"),
        QStringLiteral("write-out = \"/tmp/x y\""),
    };
    EXPECT_EQ(lines(text), expected);
}

TEST(Configuration, TlsProtocolsRequireTlsOnLineFourteen)
{
    for (const TransferProtocol protocol : {TransferProtocol::ftps, TransferProtocol::implicitTLS}) {
        Profile profile = loopbackProfile(990);
        profile.transport = protocol;
        const QStringList text = lines(transport(profile, QString()).configuration(QString(), true));
        ASSERT_EQ(text.size(), 14) << rawValue(protocol).toStdString();
        // An empty password still leaves the colon after the user name. Without a colon curl would
        // ask for a password itself.
        EXPECT_EQ(text[10], QStringLiteral("user = \"corvane-test:\""));
        EXPECT_EQ(text[13], QStringLiteral("ssl-reqd"));
        // Only implicit TLS changes the scheme. Explicit TLS keeps ftp in the address, so ssl-reqd
        // alone keeps it from going on in plain text.
        const QString scheme = protocol == TransferProtocol::implicitTLS ? QStringLiteral("ftps") : QStringLiteral("ftp");
        EXPECT_EQ(text[11], QStringLiteral("url = \"%1://127.0.0.1:990//site/\"").arg(scheme));
    }
}

TEST(Configuration, TransfersHaveNoTotalTimeLimitOtherRequestsTenMinutes)
{
    // The option lists of the transport's own operations. A large file on a
    // slow line may take longer than any fixed limit; the speed limit still
    // ends a transfer that stalls.
    const FTPTransport::Option upload[] = {{QStringLiteral("ftp-create-dirs"), std::nullopt},
                                           {QStringLiteral("upload-file"), QStringLiteral("/tmp/copy")},
                                           {QStringLiteral("quote"), QStringLiteral("-RNFR .corvane-x.part")},
                                           {QStringLiteral("quote"), QStringLiteral("-RNTO a.txt")}};
    const FTPTransport::Option download[] = {{QStringLiteral("output"), QStringLiteral("/tmp/part")},
                                             {QStringLiteral("remote-time"), std::nullopt}};
    // Each case pairs an operation's options with whether the total limit of 600 seconds must
    // appear. Judging by these cases, it is the upload-file and output options that go without it.
    const struct {
        const char *operation;
        QList<FTPTransport::Option> options;
        bool limited;
    } cases[] = {
        {"MLSD listing", {{QStringLiteral("request"), QStringLiteral("MLSD")}}, true},
        {"LIST listing or connection test", {}, true},
        {"modification date", {{QStringLiteral("head"), std::nullopt}}, true},
        {"upload", QList<FTPTransport::Option>(std::begin(upload), std::end(upload)), false},
        {"download", QList<FTPTransport::Option>(std::begin(download), std::end(download)), false},
    };
    const FTPTransport ftp = transport(loopbackProfile(2121), QString());
    for (const auto &c : cases) {
        const QStringList text = lines(ftp.configuration(QStringLiteral("a.txt"), false, c.options));
        EXPECT_EQ(text.contains(QStringLiteral("max-time = \"600\"")), c.limited) << c.operation;
        // The first four lines are the same with and without the limit, because max-time comes
        // directly after them.
        EXPECT_EQ(text.mid(0, 4), (QStringList{QStringLiteral("silent"), QStringLiteral("show-error"),
                                               QStringLiteral("globoff"), QStringLiteral("connect-timeout = \"15\"")}))
            << c.operation;
        // With max-time at index 4 the speed options start at 5; without it they move up to 4.
        // Both kinds of request must keep them.
        EXPECT_EQ(text.mid(c.limited ? 5 : 4, 2),
                  (QStringList{QStringLiteral("speed-time = \"30\""), QStringLiteral("speed-limit = \"1\"")}))
            << c.operation;
        // Thirteen fixed lines, less one without max-time, plus the options: the upload has 13 - 1
        // + 4 = 16 lines and the MLSD listing 13 + 1 = 14.
        EXPECT_EQ(text.size(), 13 - (c.limited ? 0 : 1) + c.options.size()) << c.operation;
    }
}

TEST(Configuration, FtpsUploadsCapTlsAtOneTwoWithCurlBeforeEightNine)
{
    // Before 8.9, curl can reset an upload's data connection while a TLS 1.3
    // server's session ticket arrives, and the end of the upload is lost.
    const struct {
        // The boundary is 8.9 itself, which is no longer capped. 8.11.1 shows that the parts
        // compare as numbers, not as text, and the null version shows that an unknown curl is
        // treated like an old one.
        QVersionNumber version;
        bool capped;
    } versions[] = {
        {QVersionNumber(7, 88, 1), true}, {QVersionNumber(8, 8, 0), true},   {QVersionNumber(8, 9), false},
        {QVersionNumber(8, 9, 1), false}, {QVersionNumber(8, 11, 1), false}, {QVersionNumber(), true},
    };
    for (const auto &c : versions)
        EXPECT_EQ(capsUploadTls(c.version), c.capped) << c.version.toString().toStdString();

    // The version is the one `curl --version` reports for /usr/bin/curl.
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/curl"), {QStringLiteral("--version")});
    ASSERT_TRUE(probe.waitForFinished());
    // The output starts with the word curl, a space and the version, so the second word by spaces
    // is the version.
    const QString reported = QString::fromLatin1(probe.readAllStandardOutput()).section(QLatin1Char(' '), 1, 1);
    // Text that holds no version also parses to a null number, so without this check two failed
    // readings would compare as equal.
    ASSERT_FALSE(curlVersion().isNull());
    EXPECT_EQ(curlVersion(), QVersionNumber::fromString(reported));
    // What the rest of the test expects follows the installed curl, so it holds on machines on
    // either side of the boundary.
    const bool capped = capsUploadTls(curlVersion());

    const QList<FTPTransport::Option> upload = {{QStringLiteral("ftp-create-dirs"), std::nullopt},
                                                {QStringLiteral("upload-file"), QStringLiteral("/tmp/copy")}};
    const QList<FTPTransport::Option> download = {{QStringLiteral("output"), QStringLiteral("/tmp/part")}};
    const QString tlsMax = QStringLiteral("tls-max = \"1.2\"");
    for (const TransferProtocol protocol : {TransferProtocol::ftp, TransferProtocol::ftps, TransferProtocol::implicitTLS}) {
        Profile profile = loopbackProfile(990);
        profile.transport = protocol;
        const FTPTransport ftp = transport(profile, QString());
        const bool tls = protocol != TransferProtocol::ftp;
        // An upload has no max-time line, so twelve common lines come first and everything from
        // index 12 on depends on the protocol and the caller.
        const QStringList uploading = lines(ftp.configuration(QStringLiteral("a.txt"), false, upload));
        // After the TLS requirement, before the caller's options.
        QStringList expected;
        // For a TLS upload with an old curl the list becomes ssl-reqd, tls-max, ftp-create-dirs,
        // upload-file; for plain FTP only the last two remain.
        if (tls)
            expected += QStringLiteral("ssl-reqd");
        if (tls && capped)
            expected += tlsMax;
        expected += {QStringLiteral("ftp-create-dirs"), QStringLiteral("upload-file = \"/tmp/copy\"")};
        EXPECT_EQ(uploading.mid(12), expected) << rawValue(protocol).toStdString();
        // Everything else keeps curl's own TLS versions.
        for (const QList<FTPTransport::Option> &options : {download, QList<FTPTransport::Option>{}})
            EXPECT_FALSE(lines(ftp.configuration(QStringLiteral("a.txt"), false, options)).contains(tlsMax));
    }
}

TEST(Quote, EscapesExactlyBackslashQuoteAndThreeControlCharacters)
{
    // The last case shows what is left alone: another control character, an accented letter and
    // the Unicode line separator all pass through unchanged. In the third, the doubled backslash
    // keeps curl from reading a line feed.
    const struct {
        QString value;
        QString quoted;
    } cases[] = {
        {QStringLiteral("abc"), QStringLiteral("\"abc\"")},
        {QString(), QStringLiteral("\"\"")},
        {QStringLiteral("\\n"), QStringLiteral("\"\\\\n\"")}, // a backslash and n, not a line feed
        {QStringLiteral("a\"b\\c\nd\r"), QStringLiteral("\"a\\\"b\\\\c\\nd\\r\"")},
        {QStringLiteral("tab\there"), QStringLiteral("\"tab\\there\"")},
        {QStringLiteral("\u0001 caf\u00e9 \u2028"), QStringLiteral("\"\u0001 caf\u00e9 \u2028\"")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FTPTransport::quote(c.value), c.quoted);

    // A null character has no escape here, so quote raises an error for the whole value instead of
    // dropping or cutting it.
    EXPECT_EQ(syncErrorOf([] { FTPTransport::quote(QStringLiteral("a") + QChar(0) + QStringLiteral("b")); }),
              QStringLiteral("A setting contains an invalid null character."));
}

TEST(Run, RefusesUserNamesAndPasswordsWithLineBreaksOrNullBeforeCreatingAnything)
{
    // Quoted into the configuration, either would reach the server inside
    // USER or PASS, and the text after the line break would run as commands
    // of its own ("x\r\nDELE index.html").
    PrivateTempDir temp;
    // If a refusal were missing, curl would start and fail with its connection error, so the
    // message would differ and the test would fail quickly instead of hanging.
    const LoopbackPort closed(false);
    // More than CR and LF count as line breaks: vertical tab, form feed, next line and the two
    // Unicode separators are refused too.
    const QStringList refused = {
        QStringLiteral("a\rb"),       QStringLiteral("a\nb"),       QStringLiteral("a\r\nMKD x"),
        QStringLiteral("a\u000Bb"),   QStringLiteral("a\u000Cb"),   QStringLiteral("a\u0085b"),
        QStringLiteral("a\u2028b"),   QStringLiteral("a\u2029b"),   QStringLiteral("a") + QChar(0),
    };
    for (const QString &text : refused) {
        // The bad text goes first into the password beside a valid user name, then into the user
        // name beside a valid password, so each message can only come from its own check.
        const FTPTransport badPassword = transport(loopbackProfile(closed.port()), text);
        EXPECT_EQ(syncErrorOf([&] { badPassword.run(QString(), true); }),
                  QStringLiteral("FTP passwords cannot contain line breaks or null characters."));
        Profile profile = loopbackProfile(closed.port());
        profile.username = text;
        const FTPTransport badUser = transport(profile, QStringLiteral("secret"));
        EXPECT_EQ(syncErrorOf([&] { badUser.run(QString(), true); }),
                  QStringLiteral("FTP usernames cannot contain line breaks or null characters."));
        // Checked after each text, so a folder left by one refusal cannot be put down to a later
        // one.
        EXPECT_EQ(temp.entries(), QStringList());
    }

    // A tab is no line break: the run goes on to curl, which cannot connect.
    Profile tabbedUser = loopbackProfile(closed.port());
    tabbedUser.username = QStringLiteral("user\tname");
    // Error 7 is curl's own code for a failed connection, so seeing it proves that the tab passed
    // the checks in either field and that curl was really started.
    for (const FTPTransport &tabbed : {transport(loopbackProfile(closed.port()), QStringLiteral("a\tb")),
                                       transport(tabbedUser, QStringLiteral("secret"))})
        EXPECT_TRUE(syncErrorOf([&] { tabbed.run(QString(), true); }).startsWith(QStringLiteral("curl: (7)")));
    EXPECT_EQ(temp.entries(), QStringList());
}

TEST(Run, MissingTemporaryFolderIsNamed)
{
    PrivateTempDir temp;
    // A path inside the test's own empty folder that was never created, so it is sure not to
    // exist.
    const QString missing = temp.path() + QStringLiteral("/gone");
    ::setenv("TMPDIR", QFile::encodeName(missing).constData(), 1);
    const LoopbackPort closed(false);
    // The failure is a SystemError, which is caught here in place of syncErrorOf. A run that
    // raises nothing gives an empty string and fails the comparison below; other exceptions leave
    // the lambda and fail the test.
    const QString message = [&] {
        try {
            transport(loopbackProfile(closed.port()), QString()).run(QString(), true);
        } catch (const SystemError &error) {
            return error.localizedDescription();
        }
        return QString();
    }();
    EXPECT_EQ(message, QStringLiteral("Cannot resolve the temporary folder \"%1\": No such file or directory").arg(missing));
}

TEST(Run, RefusesUnsafePathsAndNullValuesLeavingNothingBehind)
{
    PrivateTempDir temp;
    const LoopbackPort closed(false);
    const FTPTransport ftp = transport(loopbackProfile(closed.port()), QStringLiteral("secret"));

    // An empty part between two slashes and a step up to the parent are both refused, and the
    // message repeats the path as it was given.
    EXPECT_EQ(syncErrorOf([&] { ftp.run(QStringLiteral("a//b")); }), QStringLiteral("Unsafe file path: a//b"));
    EXPECT_EQ(syncErrorOf([&] { ftp.run(QStringLiteral("../x")); }), QStringLiteral("Unsafe file path: ../x"));
    // The null character sits in an option's value this time, and the run gives the same message
    // as quote does.
    EXPECT_EQ(syncErrorOf([&] {
                  ftp.run(QStringLiteral("a"), false, {{QStringLiteral("output"), QStringLiteral("x") + QChar(0)}});
              }),
              QStringLiteral("A setting contains an invalid null character."));
    EXPECT_EQ(temp.entries(), QStringList());
}

TEST(Run, FailureCarriesCurlsTrimmedTextWithThePasswordMasked)
{
    PrivateTempDir temp;
    const LoopbackPort closed(false);
    // Long enough not to turn up by chance in curl's own error text, so each mask in the message
    // stands for one of the two planted copies.
    const QString password = QStringLiteral("hunter2x");
    const FTPTransport ftp = transport(loopbackProfile(closed.port()), password);

    // write-out sends this text to curl's standard error after the failure.
    const QString message = syncErrorOf([&] {
        ftp.run(QString(), true,
                {{QStringLiteral("write-out"), QStringLiteral("%{stderr}shown hunter2x and hunter2x\n\n")}});
    });
    // Only the start is compared, since the port number and the rest of curl's sentence vary from
    // run to run.
    EXPECT_TRUE(message.startsWith(QStringLiteral("curl: (7) Failed to connect to 127.0.0.1 port ")));
    // The mask is four bullets for an eight-character password, so it does not give away the
    // length. That the text ends with it also shows that the two line feeds were trimmed.
    EXPECT_TRUE(message.endsWith(QStringLiteral("shown \u2022\u2022\u2022\u2022 and \u2022\u2022\u2022\u2022")))
        << message.toStdString();
    EXPECT_FALSE(message.contains(password));
    EXPECT_EQ(temp.entries(), QStringList());

    // With an empty password nothing is masked.
    const FTPTransport open = transport(loopbackProfile(closed.port()), QString());
    // The caller's no-show-error comes after the fixed show-error line and overrides it, so curl's
    // own message is gone and only the write-out text remains.
    EXPECT_EQ(syncErrorOf([&] {
                  open.run(QString(), true,
                           {{QStringLiteral("no-show-error"), std::nullopt},
                            {QStringLiteral("write-out"), QStringLiteral("%{stderr}plain text\n")}});
              }),
              QStringLiteral("plain text"));
}

TEST(Run, FailureWithoutReadableTextIsTransferFailed)
{
    PrivateTempDir temp;
    const LoopbackPort closed(false);
    const FTPTransport ftp = transport(loopbackProfile(closed.port()), QStringLiteral("pw"));
    // In the first case curl says nothing at all; in the second it writes only white space, which
    // trimming turns into nothing. Both must fall back to the fixed sentence.
    const QList<QList<FTPTransport::Option>> silentFailures = {
        {{QStringLiteral("no-show-error"), std::nullopt}},
        {{QStringLiteral("no-show-error"), std::nullopt},
         {QStringLiteral("write-out"), QStringLiteral("%{stderr} \t\r\n \n")}},
    };
    for (const auto &options : silentFailures)
        EXPECT_EQ(syncErrorOf([&] { ftp.run(QString(), true, options); }), QStringLiteral("Transfer failed."));
    EXPECT_EQ(temp.entries(), QStringList());
}

TEST(Run, FailureMessageRules)
{
    // These call the message function directly, without a curl run, so the raw bytes can be chosen
    // freely.
    EXPECT_EQ(curlFailureMessage(QByteArray("curl: (67) Access denied\n"), QStringLiteral("pw")),
              QStringLiteral("curl: (67) Access denied"));
    EXPECT_EQ(curlFailureMessage(QByteArray("x pw y pw\n"), QStringLiteral("pw")),
              QStringLiteral("x \u2022\u2022\u2022\u2022 y \u2022\u2022\u2022\u2022"));
    EXPECT_EQ(curlFailureMessage(QByteArray("x pw\n"), QString()), QStringLiteral("x pw"));
    // The bytes ff and fe can never occur in UTF-8. One such byte rejects the whole text, even
    // though its other words are readable.
    EXPECT_EQ(curlFailureMessage(QByteArray("bad \xff\xfe bytes"), QStringLiteral("pw")),
              QStringLiteral("Transfer failed."));
    EXPECT_EQ(curlFailureMessage(QByteArray(" \n\t"), QStringLiteral("pw")), QStringLiteral("Transfer failed."));
    // A password that is all the text leaves the mask, not an empty message.
    EXPECT_EQ(curlFailureMessage(QByteArray("pw\n"), QStringLiteral("pw")), QStringLiteral("\u2022\u2022\u2022\u2022"));
}

TEST(Run, StoppedHandleStartsNoCurl)
{
    PrivateTempDir temp;
    // A curl started by mistake would connect and wait here instead of failing at once, so it
    // could not pass for a quick refusal.
    const LoopbackPort silent(true);
    const FTPTransport ftp = transport(loopbackProfile(silent.port()), QStringLiteral("pw"));
    // Stopped before the run begins: the run must look at the handle first and raise the
    // cancellation without leaving a folder.
    ftp.control()->cancel();
    EXPECT_THROW(ftp.run(QString(), true), CancellationError);
    EXPECT_EQ(temp.entries(), QStringList());
}

TEST(Run, CancelFromAnotherThreadEndsARunningCurl)
{
    PrivateTempDir temp;
    // curl connects and then waits for a greeting that never comes; with its
    // connection limit raised to the whole request's, only the termination
    // ends it.
    const LoopbackPort silent(true);
    const FTPTransport ftp = transport(loopbackProfile(silent.port()), QStringLiteral("pw"));
    // The thread captures the handle itself and not the transport, so the handle is all that the
    // two threads share through this lambda.
    std::thread canceller([control = ftp.control()] {
        // Gives curl time to start and connect. A much earlier cancellation would raise the same
        // error but exercise the case of the test above.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        control->cancel();
    });
    // This connect-timeout follows the fixed one of 15 seconds in the configuration, and curl goes
    // by the later value.
    EXPECT_THROW(ftp.run(QString(), true, {{QStringLiteral("connect-timeout"), QStringLiteral("600")}}),
                 CancellationError);
    // Joined before it goes out of scope, because destroying a thread that is still joinable ends
    // the whole process.
    canceller.join();
    EXPECT_EQ(temp.entries(), QStringList());
    // The handle stays stopped for every later run.
    EXPECT_THROW(ftp.run(QString(), true), CancellationError);
}

namespace {

// What a running child of this process looks like from /proc.
struct ChildView {
    pid_t pid = 0;
    QByteArray commandLine; // NUL-separated
    QByteArray environment;
    QString executable;
    QMap<int, QString> targets; // descriptor -> what it refers to
    // Bit n - 1 stands for signal n: a blocked SIGTERM, number 15, would show as hexadecimal 4000.
    // Zero means that none is blocked.
    quint64 blockedSignals = 0;
};

// Files in /proc report a size of zero, so the content is read to its end and not by size. A
// process that has gone gives an empty array, which the callers treat as no match.
QByteArray readProcFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The running curl children of this process.
QList<pid_t> curlChildren()
{
    QList<pid_t> pids;
    const QString self = QString::number(::getpid());
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (!numeric)
            continue;
        const QString status = QString::fromUtf8(readProcFile(QStringLiteral("/proc/%1/status").arg(pid)));
        // The line feeds and the tab around the number make it match as a whole, so parent 12 is
        // not found in a line for 123. An unreadable status is empty and is skipped here too.
        if (!status.contains(QStringLiteral("\nPPid:\t") + self + QLatin1Char('\n')))
            continue;
        char exe[PATH_MAX] = {};
        const ssize_t n = ::readlink(QStringLiteral("/proc/%1/exe").arg(pid).toUtf8().constData(), exe, sizeof exe - 1);
        // A freshly forked child still shows this test program as its executable. Comparing the
        // path counts a child only once it has become curl. readlink adds no terminator, so the
        // length n bounds the text.
        if (n > 0 && QByteArray(exe, n) == "/usr/bin/curl")
            pids.append(pid);
    }
    return pids;
}

// Waits (without a time limit of interest: a hang fails the test by its
// ctest timeout) until count curl children run.
QList<pid_t> waitForCurlChildren(qsizetype count)
{
    for (;;) {
        const QList<pid_t> pids = curlChildren();
        // A list is returned only when it is long enough, so a caller that asked for two can rely
        // on two pids.
        if (pids.size() >= count)
            return pids;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

quint64 statusMask(const QString &status, QLatin1String field)
{
    // Finds the field at the start of a line. For SigBlk the value begins 1 + 6 + 2 = 9 characters
    // after the line feed, which is the field's size plus 3, and is 16 hexadecimal digits long.
    const qsizetype at = status.indexOf(QLatin1Char('\n') + field + QLatin1String(":\t"));
    // A missing field reads as all signals blocked, so it fails a check for zero instead of
    // passing it.
    if (at < 0)
        return ~quint64(0);
    return status.mid(at + field.size() + 3, 16).toULongLong(nullptr, 16);
}

// Gathers the view from several separate reads, so the child must keep running meanwhile; the
// caller sees to that by having curl wait on a silent server.
ChildView viewOf(pid_t pid)
{
    ChildView view;
    view.pid = pid;
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    view.commandLine = readProcFile(proc + QStringLiteral("/cmdline"));
    view.environment = readProcFile(proc + QStringLiteral("/environ"));
    view.executable = QFile::symLinkTarget(proc + QStringLiteral("/exe"));
    const QString status = QString::fromUtf8(readProcFile(proc + QStringLiteral("/status")));
    view.blockedSignals = statusMask(status, QLatin1String("SigBlk"));
    // The System filter is needed because links such as those to pipes lead to no real path, and
    // Qt leaves such links out of a plain file listing.
    for (const QString &fd : QDir(proc + QStringLiteral("/fd")).entryList(QDir::Files | QDir::System)) {
        char target[PATH_MAX] = {};
        // readlink gives the link's raw text, such as "pipe:[123]". symLinkTarget would turn that
        // into a path below the fd folder, and the check for the "pipe:" prefix would miss it.
        const ssize_t n =
            ::readlink((proc + QStringLiteral("/fd/") + fd).toUtf8().constData(), target, sizeof target - 1);
        if (n > 0)
            view.targets.insert(fd.toInt(), QFile::decodeName(QByteArray(target, n)));
    }
    return view;
}

// Keeps the permission bits and drops the file type. lstat does not follow a link, and a failed
// call gives a value that equals no real mode.
mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : mode_t(-1);
}

} // namespace

TEST(Run, CurlThatStopsReadingItsConfigurationFailsTheRunWithoutKillingTheProcess)
{
    // curl gives up at the unknown option and exits long before it has read
    // a configuration far larger than a pipe holds: the rest of the write
    // meets a closed pipe, which must be an error, not SIGPIPE.
    PrivateTempDir temp;
    const LoopbackPort closed(false);
    const FTPTransport ftp = transport(loopbackProfile(closed.port()), QStringLiteral("pw"));
    const QString message = syncErrorOf([&] {
        // The unknown option stands before the 4 MiB value, so curl stops early while most of the
        // text is still to be written; a pipe holds 64 KiB by default.
        ftp.run(QString(), true,
                {{QStringLiteral("no-such-option"), std::nullopt},
                 {QStringLiteral("output"), QString(4 * 1024 * 1024, QLatin1Char('x'))}});
    });
    EXPECT_TRUE(message.startsWith(QStringLiteral("curl: option --config: error encountered when reading a file")))
        << message.toStdString();
    EXPECT_EQ(temp.entries(), QStringList());

    struct sigaction current {};
    // With no new action given, sigaction only reports the current one. The signal must still be
    // ignored after the run has ended.
    ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_IGN) << "SIGPIPE is ignored in the process";
}

TEST(Run, ChildGetsOnlyItsOwnStreamsAndNeverThePassword)
{
    // Two runs at once, each waiting for a greeting that never comes. Each
    // curl must hold its configuration pipe and its two private files as
    // standard streams and nothing else of this process (every descriptor
    // is close-on-exec), see the password in neither its arguments nor its
    // environment, and start with no signal blocked. This process's own
    // descriptors of the runs are close-on-exec.
    PrivateTempDir temp;
    const LoopbackPort silent(true);
    const QString password = QStringLiteral("pw-of-the-test");
    const FTPTransport first = transport(loopbackProfile(silent.port()), password);
    const FTPTransport second = transport(loopbackProfile(silent.port()), password);
    const QList<FTPTransport::Option> wait = {{QStringLiteral("connect-timeout"), QStringLiteral("600")}};

    std::thread one([&] { EXPECT_THROW(first.run(QString(), true, wait), CancellationError); });
    // The second run starts only once the first curl is running, so that descriptors of the first
    // run are open when the second child is created and could leak into it.
    waitForCurlChildren(1);
    std::thread two([&] { EXPECT_THROW(second.run(QString(), true, wait), CancellationError); });
    const QList<pid_t> children = waitForCurlChildren(2);

    const QStringList folders = temp.entries();
    EXPECT_EQ(folders.size(), 2) << folders.join(u' ').toStdString();
    for (const QString &folder : folders) {
        // The name is a prefix and a UUID in capitals: 8 digits, three groups of 4, then 12.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^corvane-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                        .match(folder)
                        .hasMatch())
            << folder.toStdString();
        const QString path = temp.path() + QLatin1Char('/') + folder;
        EXPECT_EQ(modeOf(path), mode_t(0700)) << folder.toStdString();
        // The listing is sorted by name and includes hidden entries, so anything beyond these
        // three files would show, such as a stored copy of the configuration with its password.
        EXPECT_EQ(QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("err"), QStringLiteral("lock"), QStringLiteral("out")}));
        EXPECT_EQ(modeOf(path + QStringLiteral("/out")), mode_t(0600));
        EXPECT_EQ(modeOf(path + QStringLiteral("/err")), mode_t(0600));
        EXPECT_EQ(modeOf(path + QStringLiteral("/lock")), mode_t(0600));
    }

    // The links in /proc show resolved paths, so the root is resolved as well; otherwise a
    // temporary folder reached through a symbolic link would never match.
    const QString tempRoot = QFileInfo(temp.path()).canonicalFilePath();
    QStringList streamFolders;
    for (const pid_t pid : children) {
        const ChildView child = viewOf(pid);
        SCOPED_TRACE(pid);
        EXPECT_EQ(child.executable, QStringLiteral("/usr/bin/curl"));
        // The length is given because the text contains null bytes and would otherwise end at the
        // first: 5 + 10 + 9 + 2 = 26. The lone dash makes curl read its configuration from
        // standard input, and --disable keeps it from reading the user's own.
        EXPECT_EQ(child.commandLine, QByteArray("curl\0--disable\0--config\0-\0", 26));
        EXPECT_FALSE(child.commandLine.contains(password.toUtf8()));
        EXPECT_FALSE(child.environment.contains(password.toUtf8()));
        EXPECT_EQ(child.blockedSignals, 0u) << "no signal blocked, SIGTERM included";

        ASSERT_TRUE(child.targets.contains(0) && child.targets.contains(1) && child.targets.contains(2));
        EXPECT_TRUE(child.targets[0].startsWith(QStringLiteral("pipe:"))) << child.targets[0].toStdString();
        const QString out = child.targets[1];
        const QString err = child.targets[2];
        EXPECT_TRUE(out.startsWith(tempRoot + QStringLiteral("/corvane-")) && out.endsWith(QStringLiteral("/out")))
            << out.toStdString();
        // Dropping the last part of each path leaves its folder, so both output files must belong
        // to the same run.
        EXPECT_EQ(err.section(QLatin1Char('/'), 0, -2), out.section(QLatin1Char('/'), 0, -2));
        EXPECT_TRUE(err.endsWith(QStringLiteral("/err"))) << err.toStdString();
        streamFolders.append(out.section(QLatin1Char('/'), 0, -2));
        for (auto fd = child.targets.cbegin(); fd != child.targets.cend(); ++fd) {
            if (fd.key() <= 2)
                continue;
            // curl's own sockets are fine; a pipe or one of our files is
            // a descriptor this process let through.
            EXPECT_FALSE(fd.value().startsWith(QStringLiteral("pipe:")) || fd.value().startsWith(tempRoot))
                << "descriptor " << fd.key() << " -> " << fd.value().toStdString();
        }
    }
    EXPECT_NE(streamFolders.value(0), streamFolders.value(1)) << "each run has a folder of its own";

    int ownFiles = 0;
    for (const QString &fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
        // Counts only files inside the temporary folder, so the runs' pipes and this test's
        // sockets do not enter the number below.
        if (!QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + fd).startsWith(tempRoot))
            continue;
        ++ownFiles;
        const QString info = QString::fromUtf8(readProcFile(QStringLiteral("/proc/self/fdinfo/") + fd));
        const qsizetype at = info.indexOf(QStringLiteral("flags:\t"));
        ASSERT_GE(at, 0);
        // The label "flags:" and its tab take 7 characters, and the kernel prints the number in
        // octal, hence base 8.
        const quint64 flags = info.mid(at + 7).section(QLatin1Char('\n'), 0, 0).toULongLong(nullptr, 8);
        EXPECT_NE(flags & O_CLOEXEC, 0u) << "descriptor " << fd.toStdString() << " is not close-on-exec";
    }
    // Three files for each of two runs. An exact count also shows that the loop found the files,
    // since with none its checks would pass without testing anything.
    EXPECT_EQ(ownFiles, 6) << "out, err and the folder's lock of both runs";

    // Both runs are cancelled before either is joined, since each join waits for a run that would
    // otherwise last up to its 600-second limit. Only after the joins is the temporary folder sure
    // to be at rest for the last check.
    first.control()->cancel();
    second.control()->cancel();
    one.join();
    two.join();
    EXPECT_EQ(temp.entries(), QStringList());
}
