/*
 * Measures the WebDAV manager's PROPFIND requests against a local Apache server: the time of a
 * single one, the connections that a thousand in a row open, and the listing of a collection of
 * 10,000 members. The timed rows divide by a libcurl handle that is set up once and sends the same
 * kind of request, to which the listing's floor adds a plain libxml parse. Both sides check their
 * results, so that a failed request ends the run.
 */
#include <curl/curl.h>
#include <libxml/parser.h>

#include "Benchmarks/Support/SetUp.h"
#include "Tests/Support/Servers/ApacheServer.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Source/Network/ZVDAVManager.h"

namespace zv {
namespace {

constexpr int kMemberCount = 10'000;
constexpr std::string_view kTypeRequest =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
    "<D:propfind xmlns:D=\"DAV:\">\n"
    "<D:prop>\n"
    "<D:resourcetype/>\n"
    "</D:prop>\n"
    "</D:propfind>\n";

const test::ApacheServer& server() {
  static const test::ApacheServer apache({.logsRequests = false});
  return apache;
}

std::string largeCollection() {
  // The members are written only once, although both sides of the listing and all their rounds ask
  // for the address.
  if (!server().has("/large")) {
    for (int i = 0; i < kMemberCount; ++i) server().write("/large/event-" + std::to_string(i) + ".ics", "");
  }
  return server().url("/large/");
}

/// The manager's PROPFIND, as it goes over the wire, on a handle that is set up once.
class BarePropfind {
 public:
  // libcurl copies the address but keeps bare pointers to the header list, `_unsent` and `_reply`.
  // The object must therefore stay where it is for as long as it performs requests.
  BarePropfind(const std::string& address, const char* depthLine)
      : _headers(curl_slist_append(curl_slist_append(nullptr, depthLine),
                                   "Content-Type: application/xml; charset=\"utf-8\"")) {
    CURL* easy = _easy.get();
    curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PROPFIND");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, _headers.get());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, curl_version());
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Turns a status of 400 or more into an error code, which `perform` checks; otherwise an error
    // page would pass for a reply.
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    // Makes libcurl send a body taken from `read`. This alone would turn the request into a PUT,
    // hence the custom method above.
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    // A known size lets libcurl send a Content-Length instead of a chunked body.
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(kTypeRequest.size()));
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, read);
    curl_easy_setopt(easy, CURLOPT_READDATA, &_unsent);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &_reply);
  }

  const std::string& perform() {
    // The last request used up the view, so it must be set again, and the old reply would
    // otherwise stay in front of the new one. The returned reference shows the new content after
    // the next call.
    _unsent = kTypeRequest;
    _reply.clear();
    bench::require(curl_easy_perform(_easy.get()) == CURLE_OK, "the bare PROPFIND failed");
    return _reply;
  }

 private:
  static std::size_t read(char* buffer, std::size_t size, std::size_t count, std::string_view* unsent) {
    // `copy` takes no more than is left, so a large buffer gets the whole request at once. The
    // next call then returns 0, which tells libcurl that the body has ended.
    const auto length = unsent->copy(buffer, size * count);
    unsent->remove_prefix(length);
    return length;
  }

  static std::size_t write(char* bytes, std::size_t size, std::size_t count, std::string* reply) {
    // A reply can arrive in several pieces, so each is appended.
    reply->append(bytes, size * count);
    return size * count;
  }

  // Declared before the handle and so freed after it, since the handle refers to this list.
  CHandle<curl_slist, curl_slist_free_all> _headers;
  CHandle<CURL, curl_easy_cleanup> _easy{curl_easy_init()};
  std::string_view _unsent;
  std::string _reply;
};

void findProperties(const Ref<NSURL>& url, const Ref<NSString>& request) {
  const auto reply =
      ZVDAVManager::sharedManager().propertiesAtURL(url, request, ZVDAVDepthZero, nullptr, nullptr);
  bench::require(reply != nullptr, "the PROPFIND failed");
}

// Other work on the machine slows the manager's request more than the bare one, for spells that last
// several rounds: the best of more rounds is likelier to hold a quiet one.
const bench::Ratio kPropfind(
    "WebDAV: PROPFIND / one bare, reused libcurl handle", 1.2,
    [](benchmark::State& state) {
      const auto url = NSURL::URLWithString(server().url());
      const Ref<NSString> request = kTypeRequest;
      for (auto _ : state) findProperties(url, request);
    },
    [](benchmark::State& state) {
      // Static, so that the handle and the connection it keeps open last across rounds, and only
      // the first request has to connect.
      static BarePropfind bare(server().url(), "Depth: 0");
      for (auto _ : state) bare.perform();
    },
    15);

const bench::Figure kConnections("WebDAV: 1,000 PROPFINDs in a row", "connections", 1, [] {
  // A server of its own, so that requests from other rows do not enter the count. A result of 1
  // means that all 1,000 requests went over the same connection.
  const test::ApacheServer counting;
  for (int i = 0; i < 1000; ++i) findProperties(NSURL::URLWithString(counting.url()), kTypeRequest);
  return counting.connectionCount();
});

const bench::Ratio kListing(
    "WebDAV: listing 10,000 members / bare request and parse", 1.5,
    [](benchmark::State& state) {
      const auto url = NSURL::URLWithString(largeCollection());
      for (auto _ : state) {
        const auto members = ZVDAVManager::sharedManager().contentsOfDirectoryAtURL(url, nullptr, nullptr);
        // The collection itself must not be counted: a reply at depth 1 describes it too, which
        // makes 10,001 entries for 10,000 members.
        bench::require(members && members->count() == kMemberCount, "the listing failed");
      }
    },
    [](benchmark::State& state) {
      static BarePropfind bare(largeCollection(), "Depth: 1");
      for (auto _ : state) {
        const auto& reply = bare.perform();
        // The document is freed at the end of each iteration, so the floor's time includes both
        // building and releasing the tree.
        const CHandle<xmlDoc, xmlFreeDoc> document(xmlReadMemory(reply.data(), static_cast<int>(reply.size()),
                                                                 nullptr, nullptr, XML_PARSE_NOWARNING));
        bench::require(document != nullptr, "the bare parse failed");
      }
    });

}  // namespace
}  // namespace zv
