#pragma once

#include <QVersionNumber>

namespace corvane {

// The version of /usr/bin/curl, read once per process from `curl --version`;
// a null version when it cannot be read.
QVersionNumber curlVersion();

// Whether an FTPS upload with this curl caps TLS at 1.2. Before 8.9, curl can
// close an upload's data connection while a TLS 1.3 server's session ticket
// is still arriving; the reset loses the end of the upload and the server
// answers 426. A curl whose version cannot be read is taken for such a one.
bool capsUploadTls(const QVersionNumber &curl);

} // namespace corvane
