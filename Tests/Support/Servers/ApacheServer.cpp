/*
 * Runs an Apache server from a configuration written into the test's folder, and works out from
 * its logs which requests came and over which connections. Folders, accounts and certificate are
 * written before the start, so that they are there when the server reads its configuration. One
 * log tells of arrivals and another of answers; they are joined by the request's identifier, and a
 * status of 0 marks a request whose answer is not logged yet. Reading the requests waits for the
 * answers, and both counting connections and swapping the certificate rely on that wait.
 */
#include "Tests/Support/Servers/ApacheServer.h"

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>
#include <thread>

#include "ZVFoundation/Platform/Objects/CHandle.h"

namespace zv::test {
namespace {

using namespace std::chrono_literals;
using GLibString = CHandle<char, g_free>;

constexpr auto kLongestAnswer = 10s;

struct Answer {
  int status = 0;
  int clientPort = 0;
  int earlierRequestsOnConnection = 0;
};

std::vector<std::string> apacheCommand(const std::string& configurationPath) {
  // With -X Apache stays in the foreground as a single process, so the process that was started is
  // the server itself.
  std::vector<std::string> command = {"/usr/sbin/apache2", "-X", "-f", configurationPath};
  // Apache refuses to serve as root. As nobody, it must still reach the test's private folder.
  if (geteuid() == 0) {
    // A capability can be ambient only if it is inheritable too, and an ambient one survives the
    // exec as another user. The kernel clears the parent-death signal when the user changes, so
    // setpriv is told to keep it.
    command.insert(command.begin(),
                   {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--inh-caps=+dac_override",
                    "--ambient-caps=+dac_override", "--pdeathsig=keep"});
  }
  return command;
}

std::string unescaped(const std::string& field) {
  return GLibString(g_uri_unescape_string(field.c_str(), nullptr)).get();
}

/// Reads "request line|name:value|name:value...".
void readForensicFields(std::istream& fields, HTTPRequest& request) {
  std::string field;
  // Split first and unescaped afterwards, so that an escaped bar inside a value does not end the
  // field.
  std::getline(fields, field, '|');
  request.readRequestLine(unescaped(field));
  while (std::getline(fields, field, '|')) request.readHeaderLine(unescaped(field));
}

std::map<std::string, Answer> answersByIdentifier(const std::vector<std::string>& lines) {
  std::map<std::string, Answer> answers;
  for (const std::string& line : lines) {
    std::string identifier;
    Answer answer;
    // The line "abc 401 40000 1" gives the identifier abc, status 401, client port 40000 and one
    // earlier request on that connection.
    std::istringstream(line) >> identifier >> answer.status >> answer.clientPort >>
        answer.earlierRequestsOnConnection;
    answers[identifier] = answer;
  }
  return answers;
}

}  // namespace

ApacheServer::ApacheServer(const Options& options) : _scheme(options.certificate ? "https" : "http") {
  for (const char* folder : {"/basic", "/digest", "/forbidden"}) makeFolder(folder);
  writeAccounts();
  if (options.certificate) writeCertificate(*options.certificate);
  start(apacheCommand(_folder.write("apache.conf", configuration(options))));
}

std::string ApacheServer::configuration(const Options& options) const {
  std::ostringstream text;
  // The definitions come before the included file, which can then use them, and the test's own
  // directives come last.
  text << "Define FOLDER \"" << _folder.path() << "\"\n"
       << "Define PORT " << port() << '\n'
       << "Define ELSEWHERE " << url("/", otherLoopbackHost) << '\n'
       << (options.certificate ? "Define TLS\n" : "") << (options.logsRequests ? "Define LOG\n" : "")
       << "Include \"" << sourcePath("Tests/Support/Servers/apache.conf") << "\"\n"
       << options.configuration << '\n';
  return text.str();
}

void ApacheServer::writeAccounts() const {
  const std::string user = serverUser;
  // Digest accounts hold the MD5 of user, realm and password, so the realm "tests" must be the
  // same in the hashed text and in the line.
  const GLibString digest(
      g_compute_checksum_for_string(G_CHECKSUM_MD5, (user + ":tests:" + serverPassword).c_str(), -1));
  _folder.write("digest.users", user + ":tests:" + digest.get() + "\n");

  const CHandle<GChecksum, g_checksum_free> checksum(g_checksum_new(G_CHECKSUM_SHA1));
  g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(serverPassword), -1);
  // The {SHA} form is the Base64 of the 20 raw bytes of a SHA-1, not of its hexadecimal text. The
  // size goes in as the room there is and comes back as the bytes written.
  guint8 hash[20];
  gsize size = sizeof hash;
  g_checksum_get_digest(checksum.get(), hash, &size);
  _folder.write("basic.users", user + ":{SHA}" + GLibString(g_base64_encode(hash, size)).get() + "\n");
}

void ApacheServer::writeCertificate(const Certificate& certificate) const {
  _folder.write("certificate.pem", certificate.serverFile());
}

void ApacheServer::swapCertificate(const Certificate& certificate) {
  requests();  // Lets the server finish its log.
  writeCertificate(certificate);
  // Apache reads its certificate when it starts, so the new file counts only from here.
  restart();
}

std::vector<ApacheServer::LoggedRequest> ApacheServer::requests() const {
  const auto deadline = std::chrono::steady_clock::now() + kLongestAnswer;
  for (;;) {
    std::vector<LoggedRequest> requests = requestsSoFar();
    // A status of 0 counts as false, so this holds once each request has its answer, and at once
    // for an empty list. A stopped server will log no more, so there is no point in waiting.
    if (isStopped() || std::ranges::all_of(requests, &LoggedRequest::status)) return requests;
    // After the longest wait, the list is returned with the unanswered requests still at status 0.
    if (std::chrono::steady_clock::now() > deadline) return requests;
    std::this_thread::sleep_for(2ms);
  }
}

std::vector<ApacheServer::LoggedRequest> ApacheServer::requestsSoFar() const {
  // Arrivals are read before answers. The other way round, a request answered between the two
  // reads would seem unanswered.
  const std::vector<std::string> arrivals = linesOf("requests.log");
  std::map<std::string, Answer> answers = answersByIdentifier(linesOf("answers.log"));
  std::map<int, int> connectionsByPort;
  int connections = 0;
  std::vector<LoggedRequest> requests;
  for (const std::string& line : arrivals) {
    // The forensic log marks an arrival with a plus and the end of a request with a minus; only
    // arrivals carry the fields.
    if (!line.starts_with('+')) continue;
    std::istringstream fields(line.substr(1));
    std::string identifier;
    std::getline(fields, identifier, '|');
    const Answer& answer = answers[identifier];
    // No earlier request means a new connection, even on a port seen before. Ports 5000, 5000 and
    // 5001 with 0, 1 and 0 earlier requests give the connections 1, 1 and 2.
    if (answer.earlierRequestsOnConnection == 0) connectionsByPort[answer.clientPort] = ++connections;

    LoggedRequest& request = requests.emplace_back();
    readForensicFields(fields, request);
    request.status = answer.status;
    request.connection = connectionsByPort[answer.clientPort];
  }
  return requests;
}

int ApacheServer::connectionCount() const {
  int count = 0;
  // Connections are numbered from 1 without gaps, so the greatest number is the count, and it is 0
  // without requests.
  for (const LoggedRequest& request : requests()) count = std::max(count, request.connection);
  return count;
}

}  // namespace zv::test
