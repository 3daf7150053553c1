#include "ZVFoundation/Source/Network/ZVDAVManager.h"

#include <algorithm>
#include <exception>

#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Platform/URLLoading/Private/Schemes.h"
#include "ZVFoundation/Platform/URLLoading/Private/URLErrors.h"
#include "ZVFoundation/Source/Core/Files/NSURL+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Text/NSString+ZVExtensions.h"
#include "ZVFoundation/Source/Network/Private/Multistatus.h"
#include "ZVFoundation/Source/Network/ZVDAVRunner.h"

namespace zv {

const char* const ZVDAVManagerErrorDomain = "ZVDAVManagerErrorDomain";

namespace {

using enum ZVDAVOperation;

constexpr const char* kListingRequest =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
    "<D:propfind xmlns:D=\"DAV:\">\n"
    "<D:prop>\n"
    "<D:resourcetype/>\n"
    "</D:prop>\n"
    "</D:propfind>\n";

bool isHTTPURL(const Ref<NSURL>& url) { return isHTTPScheme(schemeOf(url)); }

Ref<NSURLRequest> XMLRequest(const Ref<NSURL>& url, std::int32_t depth) {
  constexpr std::array kDepthNames{"0", "1", "infinity"};
  auto request = NSMutableURLRequest::requestWithURL(url);
  request->addValue("application/xml; charset=\"utf-8\"", "Content-Type");
  if (depth >= ZVDAVDepthZero && depth <= ZVDAVDepthInfinity) {
    request->addValue(kDepthNames.at(depth), "Depth");
  }
  return request;
}

Ref<NSURL> collectionURL(const Ref<NSURL>& url) {
  const auto withSlash = url ? URLByAppendingTrailingSlashToPath(url) : nullptr;
  return withSlash ? withSlash : url;
}

/// Keeps the escapes and the credentials of `url`, but not its query.
Ref<NSURL> parentURL(const Ref<NSURL>& url) {
  auto root = isHTTPURL(url) ? NSURL::URLWithString("/", url) : nullptr;
  if (!root || !url->encodedPath()) return root;
  return root->URLByReplacingEncodedPath(url->encodedPath()->stringByDeletingLastPathComponent());
}

}  // namespace

/// A runner whose lock is held for as long as this lives.
class ZVDAVManager::LockedRunner {
 public:
  LockedRunner(ZVDAVManager& pool, Ref<NSString> key, Ref<ZVDAVRunner> runner)
      : _pool(pool), _key(std::move(key)), _runner(std::move(runner)) {}

  // A thread that ended in the operation may have left the runner's transfer half done, so the
  // runner leaves the pool. An exception leaves it at rest, and it stays.
  ~LockedRunner() {
    if (_isPerforming && std::uncaught_exceptions() == _exceptionsBefore) _pool.dropRunner(_key, _runner);
    _runner->unlock();
  }

  LockedRunner(const LockedRunner&) = delete;
  LockedRunner& operator=(const LockedRunner&) = delete;

  ZVDAVRunner* operator->() const { return _runner.get(); }

  bool perform(Ref<NSData> body, Ref<NSError>* error) const {
    _runner->setReadData(std::move(body));
    _runner->prepareCURL();
    _exceptionsBefore = std::uncaught_exceptions();
    _isPerforming = true;
    _runner->performCURL();
    _isPerforming = false;
    const int result = _runner->result();
    if (error) *error = result == CURLE_OK ? nullptr : _runner->errorForCURLResult(result);
    return result == CURLE_OK;
  }

  Ref<NSData> replyBody() const {
    return _runner->writeData() ? _runner->writeData()->copy() : make<NSData>();
  }

  Ref<NSString> entityTag() const {
    const auto headers = _runner->parsedHeaders();
    return headers ? headers->objectForKey<NSString>("etag") : nullptr;
  }

 private:
  ZVDAVManager& _pool;
  const Ref<NSString> _key;
  const Ref<ZVDAVRunner> _runner;
  mutable bool _isPerforming = false;
  mutable int _exceptionsBefore = 0;
};

ZVDAVManager::ZVDAVManager() = default;
ZVDAVManager::~ZVDAVManager() = default;

ZVDAVManager& ZVDAVManager::sharedManager() {
  static Immortal<ZVDAVManager> singletonZVDAVManager;
  return *singletonZVDAVManager;
}

bool ZVDAVManager::createDirectoryAtURL(const Ref<NSURL>& url, const Ref<NSString>& user,
                                        const Ref<NSString>& password, Ref<NSError>* error) {
  return doUniversalOperation(makeCollection, url, user, password, error);
}

bool ZVDAVManager::createDirectoryAtURL(const Ref<NSURL>& url, const Ref<NSString>& xmlHTTPRequest,
                                        const Ref<NSString>& user, const Ref<NSString>& password,
                                        Ref<NSString>* entityTag, Ref<NSError>* error) {
  if (!xmlHTTPRequest) return createDirectoryAtURL(url, user, password, error);

  const auto options = HTTPOptionsAtURL(parentURL(url), user, password);
  if (!options ||
      !containsString(options->objectForKey<NSString>("dav"), "extended-mkcol", NSCaseInsensitiveSearch)) {
    setIfWanted(error, errorForURL(url, ZVDAVManagerErrorDomain, ZVDAVManagerNoExtendedMKCOLError,
                                   "Server does not support RFC 5689 (Extended MKCOL)"));
    return false;
  }
  return doWebDAVOperation(makeCollection, collectionURL(url), xmlHTTPRequest, ZVDAVDepthNone, user, password,
                           entityTag, error) != nullptr;
}

bool ZVDAVManager::deleteFileAtURL(const Ref<NSURL>& url, const Ref<NSString>& user,
                                   const Ref<NSString>& password, Ref<NSError>* error) {
  return doUniversalOperation(deleteResource, url, user, password, error);
}

Ref<NSData> ZVDAVManager::getURL(const Ref<NSURL>& url, const Ref<NSString>& user,
                                 const Ref<NSString>& password, Ref<NSError>* error) {
  const auto runner = lockedRunnerForURLRequest(NSURLRequest::requestWithURL(url), user, password, fetch);
  return runner.perform(nullptr, error) ? runner.replyBody() : nullptr;
}

Ref<NSData> ZVDAVManager::makeCalendarAtURL(const Ref<NSURL>& url, const Ref<NSString>& xmlHTTPRequest,
                                            const Ref<NSString>& user, const Ref<NSString>& password,
                                            Ref<NSString>* entityTag, Ref<NSError>* error) {
  return doWebDAVOperation(makeCalendar, collectionURL(url), xmlHTTPRequest, ZVDAVDepthNone, user, password,
                           entityTag, error);
}

Ref<NSData> ZVDAVManager::propertiesAtURL(const Ref<NSURL>& url, const Ref<NSString>& xmlHTTPRequest,
                                          std::int32_t depth, const Ref<NSString>& user,
                                          const Ref<NSString>& password, Ref<NSError>* error) {
  NSAssert(
      depth != ZVDAVDepthNone,
      "The properties operation must specifiy a depth; there is no \"default\" depth for getting properties");
  return doWebDAVOperation(findProperties, url, xmlHTTPRequest, depth, user, password, nullptr, error);
}

Ref<NSData> ZVDAVManager::reportAtURL(const Ref<NSURL>& url, const Ref<NSString>& xmlHTTPRequest,
                                      std::int32_t depth, const Ref<NSString>& user,
                                      const Ref<NSString>& password, Ref<NSError>* error) {
  return doWebDAVOperation(report, url, xmlHTTPRequest, depth, user, password, nullptr, error);
}

Ref<NSData> ZVDAVManager::setPropertiesAtURL(const Ref<NSURL>& url, const Ref<NSString>& xmlHTTPRequest,
                                             const Ref<NSString>& user, const Ref<NSString>& password,
                                             Ref<NSString>* entityTag, Ref<NSError>* error) {
  return doWebDAVOperation(patchProperties, url, xmlHTTPRequest, ZVDAVDepthNone, user, password, entityTag,
                           error);
}

Ref<NSArray> ZVDAVManager::contentsOfDirectoryAtURL(const Ref<NSURL>& url, const Ref<NSString>& user,
                                                    const Ref<NSString>& password, Ref<NSError>* error) {
  if (!isHTTPURL(url)) {
    NSLog("This command isn't implemented yet for non-HTTP URLs.");
    return nullptr;
  }
  const auto reply = propertiesAtURL(url, kListingRequest, ZVDAVDepthOne, user, password, error);
  return reply ? membersOfCollection(*url, reply, error) : nullptr;
}

Ref<NSDictionary> ZVDAVManager::HTTPOptionsAtURL(const Ref<NSURL>& url, const Ref<NSString>& user,
                                                 const Ref<NSString>& password, Ref<NSError>* error) {
  if (!isHTTPURL(url)) {
    return failWith(error, errorForURL(url, ZVDAVManagerErrorDomain, ZVDAVManagerNotHTTPError,
                                       "-optionsAtURL:... only works with HTTP"));
  }
  const auto runner =
      lockedRunnerForURLRequest(NSURLRequest::requestWithURL(url), user, password, serverOptions);
  if (!runner.perform(nullptr, error)) return nullptr;

  auto headers = runner->parsedHeaders();
  const auto length = headers ? headers->objectForKey<NSString>("content-length") : nullptr;
  if (length && length != "0") NSLog("%@", runner->httpResponse());
  return headers;
}

Ref<NSData> ZVDAVManager::doWebDAVOperation(ZVDAVOperation operation, const Ref<NSURL>& url,
                                            const Ref<NSString>& xmlHTTPRequest, std::int32_t depth,
                                            const Ref<NSString>& user, const Ref<NSString>& password,
                                            Ref<NSString>* entityTag, Ref<NSError>* error) {
  const auto body = xmlHTTPRequest ? xmlHTTPRequest->dataUsingEncoding(NSUTF8StringEncoding) : nullptr;
  const auto runner = lockedRunnerForURLRequest(XMLRequest(url, depth), user, password, operation);
  const bool succeeded = runner.perform(body, error);
  if (entityTag) *entityTag = succeeded ? runner.entityTag() : nullptr;
  return succeeded ? runner.replyBody() : nullptr;
}

bool ZVDAVManager::doUniversalOperation(ZVDAVOperation operation, const Ref<NSURL>& url,
                                        const Ref<NSString>& user, const Ref<NSString>& password,
                                        Ref<NSError>* error) {
  return lockedRunnerForURLRequest(NSURLRequest::requestWithURL(url), user, password, operation)
      .perform(nullptr, error);
}

Ref<NSString> ZVDAVManager::keyStringForURL(const Ref<NSURL>& url, const Ref<NSString>& username) const {
  if (!url) return NSString::stringWithFormat("(null):(null):(null):%@", username);
  const auto user = url->user();
  return NSString::stringWithFormat("%@:%@:%@:%@", url->scheme(), url->host(), url->port(),
                                    user ? user : username);
}

ZVDAVManager::LockedRunner ZVDAVManager::lockedRunnerForURLRequest(const Ref<NSURLRequest>& request,
                                                                   const Ref<NSString>& user,
                                                                   const Ref<NSString>& password,
                                                                   ZVDAVOperation operation) {
  const auto key = keyStringForURL(request->URL(), user);
  const auto ownRequest = request->copy();
  // The key's user, which is not the argument when the URL names one: the next URL may name none.
  const auto userInURL = request->URL() ? request->URL()->user() : nullptr;
  const auto& keyUser = userInURL ? userInURL : user;

  const std::lock_guard lock(_mutex);
  auto& runners = _runners[key];
  for (const auto& runner : runners) {
    if (!runner->tryLock()) continue;
    runner->setPassword(password);
    runner->setRequest(ownRequest);
    runner->setOperation(operation);
    return {*this, key, runner};
  }
  const auto& runner = runners.emplace_back(
      make<ZVDAVRunner>(ownRequest, keyUser ? keyUser->copy() : nullptr, password, operation));
  runner->setManager(this);
  runner->lock();
  return {*this, key, runner};
}

void ZVDAVManager::dropRunner(const Ref<NSString>& key, const Ref<ZVDAVRunner>& runner) {
  const std::lock_guard lock(_mutex);
  const auto entry = _runners.find(key);
  if (entry == _runners.end()) return;
  std::erase_if(entry->second, [&](const auto& pooled) { return pooled.get() == runner.get(); });
  if (entry->second.empty()) _runners.erase(entry);
}

void ZVDAVManager::timeToCloseConnection(const Ref<NSTimer>& timer) {
  const auto identity = cast<NSArray>(timer->userInfo());
  const auto uuid = identity->objectAtIndex<NSString>(1);

  // Outlives the lock, since closing a connection may wait for the server.
  Ref<ZVDAVRunner> closing;
  const std::lock_guard lock(_mutex);
  const auto entry = _runners.find(identity->objectAtIndex<NSString>(0));
  if (entry == _runners.end()) return;

  // Only the runner whose timer fired is closed, and only while it is idle: every other runner has
  // a timer of its own, and one that is busy arms a new timer when its operation ends.
  auto& runners = entry->second;
  const auto fired = std::ranges::find_if(
      runners, [&](const auto& runner) { return runner->UUID()->isEqualToString(uuid); });
  if (fired == runners.end() || !(*fired)->tryLock()) return;
  (*fired)->unlock();
  closing = std::move(*fired);
  runners.erase(fired);
  if (runners.empty()) _runners.erase(entry);
}

}  // namespace zv
