/*
 * Stores the certificate, if there is one, in the scratch folder before launching the Python
 * script, which receives that folder, the port and the account.
 */
#include "Tests/Support/Servers/FTPServer.h"

namespace zv::test {

FTPServer::FTPServer(const std::optional<Certificate>& certificate) : _scheme(certificate ? "ftps" : "ftp") {
  if (certificate) _folder.write("certificate.pem", certificate->serverFile());
  start(python({sourcePath("Tests/Support/Servers/ftp_server.py"), _folder.path(), std::to_string(port()),
                serverUser, serverPassword}));
}

}  // namespace zv::test
