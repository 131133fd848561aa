// Uploads one local file to the loopback fixture: the process that the
// crash tests kill while its curl runs.
//
//   transport_upload_child PORT PASSWORD LOCAL_FOLDER PATH

#include "model/Errors.h"
#include "model/Fingerprint.h"
#include "model/Profile.h"
#include "transport/FTPTransport.h"

#include <QString>

#include <cstdio>
#include <memory>

// The exit status tells the caller what happened: 0 after a finished upload, 1 after an error
// whose message goes to stderr, and 2 for a wrong number of arguments.
int main(int argc, char **argv)
{
    using namespace corvane;
    if (argc != 5) {
        std::fputs("usage: transport_upload_child PORT PASSWORD LOCAL_FOLDER PATH\n", stderr);
        return 2;
    }
    Profile profile;
    profile.name = QStringLiteral("Crash");
    profile.host = QStringLiteral("127.0.0.1");
    // toInt() gives 0 for text that is not a number, so a bad port shows up only as a failed
    // upload.
    profile.port = QString::fromLocal8Bit(argv[1]).toInt();
    profile.transport = TransferProtocol::ftp;
    profile.username = QStringLiteral("corvane-test");
    profile.remoteFolder = QStringLiteral("/site");
    profile.localFolder = QString::fromLocal8Bit(argv[3]);
    const QString path = QString::fromLocal8Bit(argv[4]);
    try {
        const FTPTransport ftp(profile, QString::fromLocal8Bit(argv[2]), std::make_shared<TransferControl>());
        // PATH is relative to LOCAL_FOLDER: the fingerprint is read from the two joined, while
        // upload() gets the relative path alone.
        ftp.upload(path, Fingerprint::read(profile.localFolder + QLatin1Char('/') + path));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", qPrintable(localizedDescription(error)));
        return 1;
    }
    return 0;
}
