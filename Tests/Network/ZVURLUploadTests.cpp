/*
 * Uploads files and data to local servers and compares what arrives, what the delegate hears and
 * which error is reported. Watched starts an upload together with a recorder, and its finish waits
 * for the write queue of that URL before the events are read. Where timing matters, a HeldQueue
 * made before the upload keeps it from running until release, so that a test can change, cancel or
 * replace things in between. Other tests follow the file descriptor of an upload, its redirects,
 * and the repeated runs of one that got no socket.
 */
#include <fcntl.h>

#include <filesystem>
#include <random>

#include "Tests/Support/Servers/ApacheServer.h"
#include "Tests/Support/Servers/FTPServer.h"
#include "Tests/Support/Servers/SSHServer.h"
#include "Tests/Support/Servers/ScriptedServer.h"
#include "Tests/Support/Servers/TFTPServer.h"
#include "Tests/Support/Testing.h"
#include "Tests/Support/Transfers.h"
#include "Tests/Support/Writes.h"
#include "ZVFoundation/Source/Core/Files/NSURL+ZVExtensions.h"

namespace zv {
namespace {

using test::Reply;
using test::requestFor;
using test::toURL;

/// Many of libcurl's blocks, no two alike.
std::string noise(std::size_t size = 300'001) {
  // The generator starts from its default seed, so each call gives the same bytes and two results
  // can be compared. The default size is odd, so the last block is a partial one.
  std::minstd_rand random;
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

/// An upload, started with the servers' account, and what its delegate has heard.
struct Watched {
  template <class Source>
  Watched(const Ref<NSURLRequest>& request, const Source& source, const char* password = test::serverPassword)
      : upload(ZVURLUpload::initWithRequest(request, source, test::serverUser, password, heard)) {}

  // The events may be read only after this wait, because the upload runs on its queue meanwhile.
  const test::UploadRecorder& finish() const {
    test::finishWrites(upload->request()->URL());
    return *heard;
  }

  // Has to stay declared before the upload: members are built in this order, and the constructor
  // hands this one to the upload.
  Ref<test::UploadRecorder> heard = make<test::UploadRecorder>();
  Ref<ZVURLUpload> upload;
};

void expectFailure(const Watched& watched, const char* domain, NSInteger code) {
  const auto& heard = watched.finish();
  // An upload may fail before or after its start has been reported, depending on how far it got.
  ASSERT_TRUE(heard.events == "fail" || heard.events == "begin fail") << heard.events;
  EXPECT_EQ(heard.error->domain(), domain);
  EXPECT_EQ(heard.error->code(), code);
}

/// Uploads a file to `url`, which leads to `path`, then shorter data over it, then nothing.
void expectUploadsArrive(const test::FileServer& server, const std::string& url, const std::string& path) {
  SCOPED_TRACE(url);
  const test::ScratchFolder folder;
  const std::string content = noise();

  const Watched file(requestFor(url), folder.write("file", content));
  EXPECT_EQ(file.finish().events, "begin finish") << test::summaryOf(file.heard->error);
  // Counts each byte of the content once, even where a challenge or a redirect makes libcurl send
  // the body again.
  EXPECT_EQ(file.heard->bytesSent, content.size());
  EXPECT_TRUE(server.read(path) == content);

  // Starts one byte later and is shorter, so neither old bytes left in place nor an old tail can
  // pass for the new content.
  const std::string shorter = content.substr(1, 100'000);
  const Watched data(requestFor(url), NSData::dataWithBytes(shorter));
  EXPECT_EQ(data.finish().events, "begin finish");
  EXPECT_EQ(data.heard->bytesSent, shorter.size());
  EXPECT_TRUE(server.read(path) == shorter);

  // With nothing to send, "begin" may be missing, so only the end is compared. The file must be
  // left empty, not untouched.
  EXPECT_TRUE(Watched(requestFor(url), make<NSData>()).finish().events.ends_with("finish"));
  EXPECT_EQ(std::filesystem::file_size(server.localPath(path)), 0u);
}

TEST(Upload, ArrivesOverHTTPThroughChallengesAndRedirects) {
  const test::ApacheServer server;
  ::testing::internal::CaptureStdout();
  expectUploadsArrive(server, server.url("/a%20b"), "/a b");
  expectUploadsArrive(server, server.url("/basic/a"), "/basic/a");
  expectUploadsArrive(server, server.url("/digest/a"), "/digest/a");
  expectUploadsArrive(server, server.url("/redirect/307/moved"), "/moved");
  // libcurl prints the bodies of replies to standard output unless it is given somewhere else to
  // put them.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(Upload, ArrivesOverTLS) {
  const test::CertificateAuthority authority;
  const test::ScopedVariable roots("SSL_CERT_FILE", authority.rootPath().c_str());
  const test::ApacheServer web({.certificate = authority.issue()});
  expectUploadsArrive(web, web.url("/basic/a"), "/basic/a");
  const test::FTPServer ftps(authority.issue());
  expectUploadsArrive(ftps, ftps.url("/a"), "/a");
}

TEST(Upload, ArrivesOverTheFileTransferSchemes) {
  const test::FTPServer ftp;
  expectUploadsArrive(ftp, ftp.url("/a%20b"), "/a b");
  const test::SSHServer ssh;
  // The escape in the URL has to be decoded, so "/a%20b" arrives as "/a b".
  expectUploadsArrive(ssh, ssh.sftpURL("/a%20b"), "/a b");
  expectUploadsArrive(ssh, ssh.scpURL("/c"), "/c");
  const test::TFTPServer tftp;
  EXPECT_EQ(Watched(requestFor(tftp.url("/a")), NSData::dataWithBytes(noise())).finish().events,
            "begin finish");
  // Calling noise again gives the bytes that were sent, as its seed is fixed.
  EXPECT_TRUE(tftp.read("/a") == noise());
}

TEST(Upload, SendsTheWholeBodyAgainAfterARedirectAndCountsItOnce) {
  const test::ScratchFolder folder;
  const std::string content = noise();
  // Both replies carry an entity tag, so the test can tell whether the last one is kept.
  const test::ScriptedServer server([](const test::HTTPRequest& request) {
    if (request.target == "/old") return Reply::withStatus(307, "", {"Location: /new", "ETag: \"old\""});
    return Reply::withStatus(201, "", {"ETag: \"new\""});
  });
  // One header that must survive the redirect and one that the upload replaces: the servers see
  // "close", while the request object keeps "keep-alive".
  const auto request = requestFor(server.url("/old"));
  request->setValue("*", "If-None-Match");
  request->setValue("keep-alive", "Connection");

  // Covers both kinds of source, since each has its own way back to the first byte.
  for (const Watched& watched :
       {Watched(request, folder.write("file", content)), Watched(request, NSData::dataWithBytes(content))}) {
    EXPECT_EQ(watched.finish().events, "begin finish");
    EXPECT_EQ(watched.heard->bytesSent, content.size());
    EXPECT_EQ(watched.upload->entityTagOfUploadedFile(), "\"new\"");
    EXPECT_EQ(watched.upload->request()->valueForHTTPHeaderField("Connection"), "keep-alive");
  }
  // Two uploads, each sent to /old and then to /new.
  ASSERT_EQ(server.requests().size(), 4u);
  for (const test::HTTPRequest& seen : server.requests()) {
    // Status 307 keeps the method, so the second request has to be a PUT with the full body too.
    EXPECT_EQ(seen.method, "PUT");
    EXPECT_TRUE(seen.body == content);
    EXPECT_EQ(seen.header("If-None-Match"), "*");
    EXPECT_EQ(seen.header("Connection"), "close");
  }
}

TEST(Upload, StartsOverOnceTheCertificateIsAccepted) {
  struct TrustingOnce : NSObject, ZVCURLCertificateDelegate {
    bool curlCertificateTrustCheckFailed(const Ref<ZVCURL>&, const Ref<SecTrust>&) override {
      // test_and_set gives the earlier state: false the first time, so the certificate is
      // accepted, and true from then on, so a second question would be refused and the upload
      // would fail.
      return !hasBeenAsked.test_and_set();
    }

    std::atomic_flag hasBeenAsked;
  };
  ZVCURL::setGlobalCertificateDelegate(make<TrustingOnce>());
  const test::ApacheServer secure({.certificate = test::selfSignedCertificate()});
  const test::ScriptedServer front({Reply::withStatus(307, "", {"Location: " + secure.url("/a")})});
  const std::string content = noise();

  const Watched watched(requestFor(front.url("/a")), NSData::dataWithBytes(content));
  EXPECT_EQ(watched.finish().events, "begin finish");
  // Two visits show that accepting the certificate starts the transfer again from the first URL,
  // not from the redirect's target.
  EXPECT_EQ(front.requests().size(), 2u);
  EXPECT_TRUE(secure.read("/a") == content);
}

TEST(Upload, ReportsWhyItFailed) {
  const auto data = NSData::dataWithBytes("body");
  const test::ApacheServer web;
  const Watched forbidden(requestFor(web.url("/forbidden/a")), data);
  expectFailure(forbidden, "HTTPStatusError", 403);
  EXPECT_EQ(forbidden.heard->error->localizedDescription(), "Access has been forbidden by the server.");
  // A refused upload has stored nothing, so it has no tag.
  EXPECT_EQ(forbidden.upload->entityTagOfUploadedFile(), nullptr);
  // The third value replaces the correct password.
  expectFailure({requestFor(web.url("/digest/a")), data, "wrong"}, "HTTPStatusError", 401);

  const test::ApacheServer untrusted({.certificate = test::selfSignedCertificate()});
  expectFailure({requestFor(untrusted.url("/a")), data}, ZVCURLErrorDomain, CURLE_PEER_FAILED_VERIFICATION);
  const test::FTPServer ftp;
  expectFailure({requestFor(ftp.url("/a")), data, "wrong"}, ZVCURLErrorDomain, CURLE_LOGIN_DENIED);
  // Closes the connection without sending a byte of a reply.
  const test::ScriptedServer dying({Reply::cutAfter("")});
  expectFailure({requestFor(dying.url("/a")), data}, ZVCURLErrorDomain, CURLE_GOT_NOTHING);
  const test::ReservedPort closed;
  expectFailure({requestFor(closed.url("http", "/a")), data}, ZVCURLErrorDomain, CURLE_COULDNT_CONNECT);
  // The port is just as closed as above, but the code differs: the scheme is refused before a
  // connection is tried.
  expectFailure({requestFor(closed.url("ldap", "/a")), data}, ZVCURLErrorDomain, CURLE_UNSUPPORTED_PROTOCOL);
}

TEST(Upload, TakesItsSourceAsItIsWhenMade) {
  const test::ApacheServer server;
  const test::ScratchFolder folder;
  const std::string content = noise();
  const std::string link = folder / "link";
  std::filesystem::create_symlink(folder.write("file", content), link);
  const auto data = NSData::dataWithBytes("before")->mutableCopy();

  // Keeps both uploads waiting, so the changes below come after they were made but before they
  // run.
  test::HeldQueue held(toURL(server.url("/a")));
  const Watched ofLink(requestFor(server.url("/link")), link);
  const Watched ofData(requestFor(server.url("/data")), data);
  // The link now leads nowhere. The upload works only because it opened the file when it was made.
  std::filesystem::remove(folder / "file");
  data->setLength(1);
  held.release();

  EXPECT_EQ(ofData.finish().events, "begin finish");
  // Six is the length of "before"; the original object has been cut to one byte by now.
  EXPECT_EQ(ofData.upload->fileSize(), 6u);
  EXPECT_EQ(ofData.upload->localFilePath(), nullptr);
  EXPECT_EQ(server.read("/data"), "before");
  EXPECT_EQ(ofLink.upload->fileSize(), content.size());
  // The path is reported as it was given, not as the file that the link led to.
  EXPECT_EQ(ofLink.upload->localFilePath(), link);
  EXPECT_TRUE(server.read("/link") == content);
}

TEST(Upload, FailsRatherThanStoreAFileWhoseLengthHasChanged) {
  const test::ScriptedServer server({Reply::withStatus(201)});
  const test::ScratchFolder folder;
  const auto request = requestFor(server.url("/a"));
  // The file is made with 131072 bytes, then halved to 65536 or grown by one to 131073. Either
  // must fail, as the length was fixed when the upload was made.
  for (const std::size_t newSize : {1 << 16, (1 << 17) + 1}) {
    const std::string path = folder.write("file", noise(1 << 17));
    test::HeldQueue held(request->URL());
    const Watched watched(request, path);
    std::filesystem::resize_file(path, newSize);
    held.release();
    expectFailure(watched, ZVCURLErrorDomain, CURLE_READ_ERROR);
  }
  // The server has recorded no request, so no shortened file can have been stored.
  EXPECT_TRUE(server.requests().empty());
}

/// The number under which this process has `path` open, or -1.
int numberOfOpenFile(const std::string& path) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code unreadable;
    // A descriptor that closes during the walk gives an empty path, which does not match. A file
    // deleted while open would not match either, as the kernel adds a note to its link.
    if (std::filesystem::read_symlink(entry.path(), unreadable) == path) {
      return std::stoi(entry.path().filename().native());
    }
  }
  return -1;
}

/// Drops the last handle of an upload, which the queue may hold a moment longer.
void release(std::unique_ptr<Watched>& watched) {
  // A weak handle, so that watching the upload does not keep it alive.
  const Weak<ZVURLUpload> upload = watched->upload;
  watched.reset();
  // Waits until the last reference is gone, so that whatever the upload closes at its end has been
  // closed before the caller looks.
  ASSERT_TRUE(test::runUntil([&] { return !upload.lock(); }));
}

TEST(Upload, NeitherSendsNorClosesWhatTheHostOpenedUnderTheNumberOfItsFile) {
  const test::ScriptedServer server({Reply::withStatus(201)});
  const test::ScratchFolder folder;
  const std::string content = noise(1 << 17);
  // Each case says when the host takes the number and whether the queue drops the upload. The
  // middle case has no events, as a cancelled upload tells its delegate nothing.
  const struct {
    const char* when;
    bool isAfterTheTransfer;
    bool isCancelledByTheQueue;
    const char* events;
  } cases[] = {
      {"while the upload waits its turn", false, false, "fail"},
      {"before the queue drops the upload unrun", false, true, ""},
      {"once the upload has finished", true, false, "begin finish"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.when);
    const std::string path = folder.write("file", content);
    // As long as the upload's own file, so a comparison of lengths could not tell the two apart.
    const std::string hosts = folder.write("host's", std::string(1 << 17, 'h'));
    test::HostsDescriptor hostsOwn(open(hosts.c_str(), O_RDONLY | O_CLOEXEC));
    const auto request = requestFor(server.url("/a"));
    // Held so that the number can be found, and in two cases taken, before the upload runs.
    test::HeldQueue held(request->URL());
    auto watched = std::make_unique<Watched>(request, path);
    const int number = numberOfOpenFile(path);
    ASSERT_GE(number, 0);

    if (!each.isAfterTheTransfer) {
      ASSERT_TRUE(hostsOwn.takeNumberOf(number));
    }
    if (each.isCancelledByTheQueue) {
      ZVDAVWriteOperationQueue::sharedQueue().cancelAllOperationsForParentURL(
          URLByDeletingLastPathComponent(request->URL()));
    }
    held.release();
    EXPECT_EQ(watched->finish().events, each.events);
    if (each.isAfterTheTransfer) {
      // The upload has closed its file by now, so the number may be free or in use for something
      // else.
      ASSERT_TRUE(hostsOwn.takeNumberWhetherOpenOrNot(number));
    }
    release(watched);

    // An offset of 0 shows that nothing was read through this descriptor.
    EXPECT_TRUE(hostsOwn.isStillOpen() && lseek(hostsOwn.number(), 0, SEEK_CUR) == 0)
        << "The library closed or read the host's file";
  }
  // Only the last case reaches the server, and with its own content, not the host's row of h.
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(server.requests()[0].body == content);
}

TEST(Upload, ClosesItsFileOnceItsTransferHasEnded) {
  const test::ScratchFolder folder;
  const std::string path = folder.write("file", noise());
  // Lets the server's callback reach the upload of the current case. It is set before the queue is
  // released, so the callback cannot find the previous one.
  std::atomic<ZVURLUpload*> running = nullptr;
  const test::ScriptedServer server([&](const test::HTTPRequest& request) {
    if (request.target == "/finished") return Reply::withStatus(201);
    if (request.target == "/failed") return Reply::withStatus(403);
    // The cancel falls in the middle of the transfer, and the redirect that follows must not be
    // taken.
    running.load()->cancel();
    return Reply::withStatus(307, "", {"Location: /b"});
  });
  const struct {
    const char* target;
    bool isCancelledBeforeItsTurn;
    const char* events;
  } cases[] = {
      {"/finished", false, "begin finish"},
      {"/failed", false, "begin fail"},
      {"/cancelled", false, "begin"},
      {"/waiting", true, ""},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.target);
    const auto request = requestFor(server.url(each.target));
    test::HeldQueue held(request->URL());
    const Watched watched(request, path);
    // The file is open from the start, so the -1 at the end shows that it was closed.
    ASSERT_GE(numberOfOpenFile(path), 0);
    running = watched.upload.get();
    if (each.isCancelledBeforeItsTurn) watched.upload->cancel();
    held.release();

    EXPECT_EQ(watched.finish().events, each.events);
    // The upload object still exists at this point, so the file was closed by the end of the
    // transfer and not by a destructor.
    EXPECT_EQ(numberOfOpenFile(path), -1) << "The upload's file is still open";
  }
}

TEST(Upload, SendsNothingWithoutASource) {
  const test::ScriptedServer server({Reply::withStatus(201)});
  const test::ScratchFolder folder;
  const test::CapturedLog log;
  const auto request = requestFor(server.url("/a"));

  // A missing file and a folder both give no upload at all, whereas missing data gives one that
  // fails when it runs and only logs the reason.
  EXPECT_EQ(ZVURLUpload::initWithRequest(request, folder / "missing", nullptr), nullptr);
  EXPECT_EQ(ZVURLUpload::initWithRequest(request, folder.path(), nullptr), nullptr);
  EXPECT_EQ(Watched(request, Ref<NSData>()).finish().events, "");
  EXPECT_TRUE(log.contains("ZVURLUpload failed due to exception: ZVURLUpload doesn't know the data size!"));
  EXPECT_EQ(server.connectionCount(), 0);
  EXPECT_RAISES(Watched(nullptr, make<NSData>()), NSInternalInconsistencyException);
}

TEST(Upload, RunsOnWhenItsOwnerAndDelegateHaveGone) {
  const test::ApacheServer server;
  const auto url = toURL(server.url("/a"));
  test::HeldQueue held(url);
  // The temporary Watched dies with this statement and drops its handles of both the upload and
  // the recorder. Only the queue is left to keep the upload going.
  const Weak<test::UploadRecorder> delegate =
      Watched(NSURLRequest::requestWithURL(url), NSData::dataWithBytes("body")).heard;
  // Empty at once, so the upload does not keep its delegate alive.
  EXPECT_EQ(delegate.lock(), nullptr);
  held.release();
  test::finishWrites(url);
  EXPECT_EQ(server.read("/a"), "body");
}

TEST(Upload, CancelledBeforeItsTurnLeavesTheServerAlone) {
  const test::FTPServer server;
  server.write("/a", "precious");
  const auto request = requestFor(server.url("/a"));
  test::HeldQueue held(request->URL());
  const Watched watched(request, NSData::dataWithBytes("body"));
  watched.upload->cancel();
  held.release();

  EXPECT_EQ(watched.finish().events, "");
  EXPECT_EQ(server.read("/a"), "precious");
  // Not a single command was sent, so the stored file cannot have been opened or truncated.
  EXPECT_TRUE(server.commands().empty());
}

TEST(Upload, CancelledOnItsWayStopsAndTellsNobody) {
  // A cancelled upload must neither follow the redirect nor report the error status.
  for (const int status : {307, 500}) {
    // The request can arrive before the constructor below has returned. The server's callback
    // waits on this promise until the upload is known.
    std::promise<Ref<ZVURLUpload>> started;
    const test::ScriptedServer server(
        [status, upload = started.get_future().share()](const test::HTTPRequest&) {
          upload.get()->cancel();
          return Reply::withStatus(status, "", {"Location: /b"});
        });
    const Watched watched(requestFor(server.url("/a")), NSData::dataWithBytes("body"));
    started.set_value(watched.upload);

    EXPECT_EQ(watched.finish().events, "begin");
    EXPECT_EQ(server.requests().size(), 1u);
  }
}

TEST(Upload, OffersBasicUnaskedOnlyToTheOnlineDiskHost) {
  const test::ScriptedServer server({Reply::withStatus(201)});
  const std::pair<const char*, bool> cases[] = {
      {"127.0.0.1", true}, {"0.0.1", false}, {"", false}, {nullptr, false}};
  for (const auto& [host, isOffered] : cases) {
    test::defaults().setObject(host, ZVURLUploadOnlineDiskHost);
    Watched(requestFor(server.url("/a")), NSData::dataWithBytes("body")).finish();
    // The server answers 201 and does not ask for a login, so a header here was sent unasked.
    EXPECT_EQ(server.requests().back().header("Authorization").has_value(), isOffered)
        << (host ? host : "unset");
  }
}

/// Streams a file, and gets no socket on its first runs, as when the process has run out of descriptors.
class StarvedUpload : public ZVURLUpload {
 public:
  StarvedUpload(const std::string& url, const std::string& path, int starvedRuns,
                const Ref<ZVURLUploadDelegate>& delegate)
      : ZVURLUpload(requestFor(url), path, NSFileHandle::fileHandleForReadingAtPath(path), nullptr, nullptr,
                    delegate),
        _starvedRuns(starvedRuns) {}

  using ZVURLUpload::enqueue;
  // Counts the runs, as each one prepares its handle once.
  int runs = 0;

 private:
  // libcurl reports a socket refused in this way as CURLE_COULDNT_CONNECT, the same code that a
  // closed port gives.
  static curl_socket_t noSocket(void*, curlsocktype, curl_sockaddr*) { return CURL_SOCKET_BAD; }

  void prepareCURL() override {
    // The base class goes first, so that its options cannot replace the one set below.
    ZVURLUpload::prepareCURL();
    // With two starved runs, the first and second get no socket and the third does.
    if (++runs <= _starvedRuns) setOption(CURLOPT_OPENSOCKETFUNCTION, noSocket);
  }

  int _starvedRuns;
};

TEST(Upload, IsQueuedAgainAFewTimesOnlyWhenItHadNoSocket) {
  const test::ScriptedServer server({Reply::withStatus(201)});
  const test::ReservedPort closed;
  const test::ScratchFolder folder;
  const std::string path = folder.write("file", "body");
  // Running short of sockets is worth another try, but only three of them: 100 starved runs end
  // after the fourth. A closed port fails on its first run, although the error code is the same.
  const struct {
    std::string url;
    int starvedRuns;
    int runs;
    const char* events;
  } cases[] = {
      {server.url("/a"), 2, 3, "begin finish"},
      {server.url("/a"), 100, 4, "fail"},
      {closed.url("http", "/a"), 0, 1, "fail"},
  };
  for (const auto& each : cases) {
    const auto heard = make<test::UploadRecorder>();
    const auto upload = make<StarvedUpload>(each.url, path, each.starvedRuns, heard);
    // The object was made directly and not through initWithRequest, so the test queues it itself.
    upload->enqueue();
    test::finishWrites(upload->request()->URL());
    EXPECT_EQ(upload->runs, each.runs);
    EXPECT_EQ(heard->events, each.events);
    EXPECT_TRUE(!heard->error || heard->error->code() == CURLE_COULDNT_CONNECT);
  }
  // The run that got its socket sent the file from its first byte.
  EXPECT_EQ(server.requests().back().body, "body");
}

}  // namespace
}  // namespace zv
