#include "ZVFoundation/Source/Network/ZVURLProtocol.h"

#include <algorithm>
#include <array>

#include "ZVFoundation/Platform/Objects/Private/CurrentException.h"
#include "ZVFoundation/Platform/URLLoading/Private/CURLSupport.h"
#include "ZVFoundation/Source/Network/Private/URLRewriting.h"

namespace zv {
namespace {

/// Large reads bring the chunks in bursts, so the client's thread is not woken for each of them.
constexpr long kReceiveBufferSize = 256L << 10;
constexpr std::array<std::string_view, 6> kSchemes = {"sftp", "ftps", "scp", "tftp", "ldap", "webcal"};

Ref<NSURL> URLOf(const Ref<NSURLRequest>& request) { return request ? request->URL() : nullptr; }

[[gnu::constructor]] void registerOnLoad() { NSURLProtocol::registerClass<ZVURLProtocol>(); }

}  // namespace

ZVURLProtocol::ZVURLProtocol(const Ref<NSURLRequest>& request, Ref<NSCachedURLResponse> cachedResponse,
                             Ref<NSURLProtocolClient> client)
    : NSURLProtocol(request, std::move(cachedResponse), std::move(client)),
      _zvPrivate(make<ZVURLProtocolPrivate>(request, *this)) {}

ZVURLProtocol::~ZVURLProtocol() = default;

bool ZVURLProtocol::canInitWithRequest(const Ref<NSURLRequest>& request) {
  const auto scheme = schemeOf(URLOf(request));
  return std::ranges::any_of(kSchemes, [&](std::string_view each) { return scheme == each; });
}

Ref<NSURLRequest> ZVURLProtocol::canonicalRequestForRequest(const Ref<NSURLRequest>& request) {
  const auto url = URLByResolvingWebcal(URLOf(request));
  if (url == URLOf(request)) return request;
  auto canonical = request->mutableCopy();
  canonical->setURL(url);
  return canonical;
}

void ZVURLProtocol::startLoading() {
  _zvPrivate->prepareCURL();
  _zvPrivate->performCURL();
}

void ZVURLProtocol::stopLoading() { _zvPrivate->cancel(); }

ZVURLProtocolPrivate::ZVURLProtocolPrivate(const Ref<NSURLRequest>& request, ZVURLProtocol& parent)
    : ZVCURL(request, nullptr, nullptr), _parent(parent) {}

void ZVURLProtocolPrivate::prepareCURL() {
  _request = ZVURLProtocol::canonicalRequestForRequest(_request);
  ZVCURL::prepareCURL();
  setOption(CURLOPT_WRITEDATA, this);
  setOption(CURLOPT_WRITEFUNCTION, ZVURLProtocolWrite);
  setOption(CURLOPT_BUFFERSIZE, kReceiveBufferSize);
  setOption(CURLOPT_NOPROGRESS, 0L);
  setOption(CURLOPT_XFERINFODATA, this);
  setOption(CURLOPT_XFERINFOFUNCTION, ZVURLProtocolProgress);
  // Nothing follows this transfer, and an open connection would be closed by whichever thread
  // lets go of the protocol last. For FTP and SSH that can block.
  setOption(CURLOPT_FORBID_REUSE, 1L);
}

void ZVURLProtocolPrivate::performCURL() {
  const CURLcode result = performTransfer();
  const auto& client = _parent.client();
  if (_shouldCancel || !client) return;
  if (result == CURLE_OK) {
    client->URLProtocolDidFinishLoading(&_parent);
  } else if (const auto error = errorForCURLResult(result)) {
    client->URLProtocolDidFailWithError(&_parent, error);
  }
}

std::size_t ZVURLProtocolPrivate::writeBytesFromPtr(const void* bytes, std::size_t size,
                                                    std::size_t numberOfBytes) {
  const std::size_t length = size * numberOfBytes;
  const auto& client = _parent.client();
  if (!client || length == 0) return length;
  // The client is the host's, and may end the thread as the host lets it.
  const HostsCancellation cancellation;
  if (!_response && !_shouldCancel) {
    _response =
        make<NSURLResponse>(requestURL(), "application/octet-stream", NSURLResponseUnknownLength, nullptr);
    client->URLProtocolDidReceiveResponse(&_parent, _response, NSURLCacheStorageAllowed);
  }
  // libcurl may hand over several more chunks before it next asks whether to stop.
  if (!_shouldCancel) client->URLProtocolDidLoadData(&_parent, NSData::dataWithBytes(bytes, length));
  return length;
}

std::size_t ZVURLProtocolWrite(char* bytes, std::size_t size, std::size_t count, void* transfer) {
  // A thread that ends here ends through libcurl's frames too.
  return handlingExceptions(
      [&] { return static_cast<ZVURLProtocolPrivate*>(transfer)->writeBytesFromPtr(bytes, size, count); },
      [] { return std::size_t{CURL_WRITEFUNC_ERROR}; });
}

int ZVURLProtocolProgress(void* transfer, curl_off_t /*downloadTotal*/, curl_off_t /*downloaded*/,
                          curl_off_t /*uploadTotal*/, curl_off_t /*uploaded*/) {
  return static_cast<ZVURLProtocolPrivate*>(transfer)->doProgressUpdateAndReturnCancelStatus() ? -1 : 0;
}

}  // namespace zv
