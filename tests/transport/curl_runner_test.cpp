// The curl runner without a server: the configuration text, quoting, the
// refusals made before anything is created, and what a failed or cancelled
// curl run reports. curl is the real /usr/bin/curl throughout.

#include "TransportTestSupport.h"

#include "model/Errors.h"
#include "transport/FTPTransport.h"
#include "transport/TransportText.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace corvane;
using namespace corvane::testing;

namespace {

// A loopback TCP port: with listen, one that accepts connections and never
// says a word; without, one nothing listens on (connections are refused).
class LoopbackPort {
public:
    explicit LoopbackPort(bool listening)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), length);
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        if (listening)
            ::listen(m_fd, 8);
        else
            close();
    }
    ~LoopbackPort() { close(); }
    int port() const { return m_port; }

private:
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int m_fd = -1;
    int m_port = 0;
};

FTPTransport transport(const Profile &profile, const QString &password)
{
    return FTPTransport(profile, password, newControl());
}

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
    const FTPTransport ftp = transport(profile, QStringLiteral("pa\"ss\\word"));

    const QString text = ftp.configuration(QStringLiteral("docs/a b.txt"), false,
                                           {{QStringLiteral("head"), std::nullopt},
                                            {QStringLiteral("output"), QStringLiteral("/tmp/x y")}});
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
        QStringLiteral("output = \"/tmp/x y\""),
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
        EXPECT_EQ(text[10], QStringLiteral("user = \"corvane-test:\""));
        EXPECT_EQ(text[13], QStringLiteral("ssl-reqd"));
        const QString scheme = protocol == TransferProtocol::implicitTLS ? QStringLiteral("ftps") : QStringLiteral("ftp");
        EXPECT_EQ(text[11], QStringLiteral("url = \"%1://127.0.0.1:990//site/\"").arg(scheme));
    }
}

TEST(Quote, EscapesExactlyBackslashQuoteAndThreeControlCharacters)
{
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

    EXPECT_EQ(syncErrorOf([] { FTPTransport::quote(QStringLiteral("a") + QChar(0) + QStringLiteral("b")); }),
              QStringLiteral("A setting contains an invalid null character."));
}

TEST(Run, RefusesPasswordsWithLineBreaksOrNullBeforeCreatingAnything)
{
    PrivateTempDir temp;
    const LoopbackPort closed(false);
    const QStringList refused = {
        QStringLiteral("a\rb"),       QStringLiteral("a\nb"),       QStringLiteral("a\r\nb"),
        QStringLiteral("a\u000Bb"),   QStringLiteral("a\u000Cb"),   QStringLiteral("a\u0085b"),
        QStringLiteral("a\u2028b"),   QStringLiteral("a\u2029b"),   QStringLiteral("a") + QChar(0),
    };
    for (const QString &password : refused) {
        const FTPTransport ftp = transport(loopbackProfile(closed.port()), password);
        EXPECT_EQ(syncErrorOf([&] { ftp.run(QString(), true); }),
                  QStringLiteral("FTP passwords cannot contain line breaks or null characters."));
        EXPECT_EQ(temp.entries(), QStringList());
    }

    // A tab is no line break: the run goes on to curl, which cannot connect.
    const FTPTransport tabbed = transport(loopbackProfile(closed.port()), QStringLiteral("a\tb"));
    EXPECT_TRUE(syncErrorOf([&] { tabbed.run(QString(), true); }).startsWith(QStringLiteral("curl: (7)")));
    EXPECT_EQ(temp.entries(), QStringList());
}

TEST(Run, RefusesUnsafePathsAndNullValuesLeavingNothingBehind)
{
    PrivateTempDir temp;
    const LoopbackPort closed(false);
    const FTPTransport ftp = transport(loopbackProfile(closed.port()), QStringLiteral("secret"));

    EXPECT_EQ(syncErrorOf([&] { ftp.run(QStringLiteral("a//b")); }), QStringLiteral("Unsafe file path: a//b"));
    EXPECT_EQ(syncErrorOf([&] { ftp.run(QStringLiteral("../x")); }), QStringLiteral("Unsafe file path: ../x"));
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
    const QString password = QStringLiteral("hunter2x");
    const FTPTransport ftp = transport(loopbackProfile(closed.port()), password);

    // write-out sends this text to curl's standard error after the failure.
    const QString message = syncErrorOf([&] {
        ftp.run(QString(), true,
                {{QStringLiteral("write-out"), QStringLiteral("%{stderr}shown hunter2x and hunter2x\n\n")}});
    });
    EXPECT_TRUE(message.startsWith(QStringLiteral("curl: (7) Failed to connect to 127.0.0.1 port ")));
    EXPECT_TRUE(message.endsWith(QStringLiteral("shown \u2022\u2022\u2022\u2022 and \u2022\u2022\u2022\u2022")))
        << message.toStdString();
    EXPECT_FALSE(message.contains(password));
    EXPECT_EQ(temp.entries(), QStringList());

    // With an empty password nothing is masked.
    const FTPTransport open = transport(loopbackProfile(closed.port()), QString());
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
    EXPECT_EQ(curlFailureMessage(QByteArray("curl: (67) Access denied\n"), QStringLiteral("pw")),
              QStringLiteral("curl: (67) Access denied"));
    EXPECT_EQ(curlFailureMessage(QByteArray("x pw y pw\n"), QStringLiteral("pw")),
              QStringLiteral("x \u2022\u2022\u2022\u2022 y \u2022\u2022\u2022\u2022"));
    EXPECT_EQ(curlFailureMessage(QByteArray("x pw\n"), QString()), QStringLiteral("x pw"));
    EXPECT_EQ(curlFailureMessage(QByteArray("bad \xff\xfe bytes"), QStringLiteral("pw")),
              QStringLiteral("Transfer failed."));
    EXPECT_EQ(curlFailureMessage(QByteArray(" \n\t"), QStringLiteral("pw")), QStringLiteral("Transfer failed."));
    // A password that is all the text leaves the mask, not an empty message.
    EXPECT_EQ(curlFailureMessage(QByteArray("pw\n"), QStringLiteral("pw")), QStringLiteral("\u2022\u2022\u2022\u2022"));
}

TEST(Run, StoppedHandleStartsNoCurl)
{
    PrivateTempDir temp;
    const LoopbackPort silent(true);
    const FTPTransport ftp = transport(loopbackProfile(silent.port()), QStringLiteral("pw"));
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
    std::thread canceller([control = ftp.control()] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        control->cancel();
    });
    EXPECT_THROW(ftp.run(QString(), true, {{QStringLiteral("connect-timeout"), QStringLiteral("600")}}),
                 CancellationError);
    canceller.join();
    EXPECT_EQ(temp.entries(), QStringList());
    // The handle stays stopped for every later run.
    EXPECT_THROW(ftp.run(QString(), true), CancellationError);
}
