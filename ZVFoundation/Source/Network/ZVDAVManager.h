#pragma once

#include <mutex>
#include <unordered_map>
#include <vector>

#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Objects/NSError.h"
#include "ZVFoundation/Platform/URLLoading/NSURLRequest.h"
#include "ZVFoundation/Platform/Values/NSData.h"
#include "ZVFoundation/Source/Network/ZVDAVOperation.h"
#include "ZVFoundation/Source/Network/ZVDAVRunnerManager.h"

namespace zv {

class ZVDAVRunner;

extern ZV_EXPORT const char* const ZVDAVManagerErrorDomain;
inline constexpr NSInteger ZVDAVManagerNotHTTPError = 1;
inline constexpr NSInteger ZVDAVManagerNoExtendedMKCOLError = 5689;

/// How far below a collection a request reaches. Any other value sends no "Depth" header.
enum ZVDAVDepth : std::int32_t {
  ZVDAVDepthZero = 0,
  ZVDAVDepthOne = 1,
  ZVDAVDepthInfinity = 2,
  ZVDAVDepthNone = 9999,
};

/// The WebDAV and CalDAV client.
///
/// Every call blocks until the server has answered, for at most a minute (a delete: 15 minutes).
/// Any number of threads may call at once. Connections are reused, and closed after an idle minute
/// provided that the main run loop runs.
///
/// User and password may be nil. A call that fails gives nil or false and an error of the domain
/// "HTTPStatusError", `ZVCURLErrorDomain` or `ZVDAVManagerErrorDomain`; one that succeeds sets the
/// error to nil. `entityTag` receives the reply's "ETag", or nil.
class ZV_EXPORT ZVDAVManager : public NSObject, public ZVDAVRunnerManager {
 public:
  static ZVDAVManager& sharedManager();
  ~ZVDAVManager() override;

  /// \name For HTTP, FTP and SFTP
  /// @{
  bool createDirectoryAtURL(const Ref<NSURL>& url, const Ref<NSString>& user, const Ref<NSString>& password,
                            Ref<NSError>* error = nullptr);
  bool deleteFileAtURL(const Ref<NSURL>& url, const Ref<NSString>& user, const Ref<NSString>& password,
                       Ref<NSError>* error = nullptr);
  /// Works for every scheme of the transfer layer. An empty resource gives empty data.
  Ref<NSData> getURL(const Ref<NSURL>& url, const Ref<NSString>& user, const Ref<NSString>& password,
                     Ref<NSError>* error = nullptr);
  /// @}

  /// \name For HTTP only
  /// Those that give data give the body of the reply, and raise when `xmlHTTPRequest` is nil.
  /// @{

  /// Makes a collection with properties (RFC 5689), or a plain one for a nil `xmlHTTPRequest`. Fails
  /// with `ZVDAVManagerNoExtendedMKCOLError` unless the parent's options announce that this works.
  bool createDirectoryAtURL(const Ref<NSURL>& url, const Ref<NSString>& xmlHTTPRequest,
                            const Ref<NSString>& user, const Ref<NSString>& password,
                            Ref<NSString>* entityTag, Ref<NSError>* error);
  Ref<NSData> makeCalendarAtURL(const Ref<NSURL>& url, const Ref<NSString>& xmlHTTPRequest,
                                const Ref<NSString>& user, const Ref<NSString>& password,
                                Ref<NSString>* entityTag = nullptr, Ref<NSError>* error = nullptr);
  /// Raises for `ZVDAVDepthNone`.
  Ref<NSData> propertiesAtURL(const Ref<NSURL>& url, const Ref<NSString>& xmlHTTPRequest, std::int32_t depth,
                              const Ref<NSString>& user, const Ref<NSString>& password,
                              Ref<NSError>* error = nullptr);
  Ref<NSData> reportAtURL(const Ref<NSURL>& url, const Ref<NSString>& xmlHTTPRequest, std::int32_t depth,
                          const Ref<NSString>& user, const Ref<NSString>& password,
                          Ref<NSError>* error = nullptr);
  /// The reply says which of the changes were made.
  Ref<NSData> setPropertiesAtURL(const Ref<NSURL>& url, const Ref<NSString>& xmlHTTPRequest,
                                 const Ref<NSString>& user, const Ref<NSString>& password,
                                 Ref<NSString>* entityTag = nullptr, Ref<NSError>* error = nullptr);

  /// The URLs of a collection's members, in the server's order. Outside HTTP it gives nil and leaves
  /// the error alone.
  Ref<NSArray> contentsOfDirectoryAtURL(const Ref<NSURL>& url, const Ref<NSString>& user,
                                        const Ref<NSString>& password, Ref<NSError>* error = nullptr);
  /// The header fields of the reply to OPTIONS, by lower-case name.
  Ref<NSDictionary> HTTPOptionsAtURL(const Ref<NSURL>& url, const Ref<NSString>& user,
                                     const Ref<NSString>& password, Ref<NSError>* error = nullptr);
  /// @}

 private:
  friend class Immortal<ZVDAVManager>;
  class LockedRunner;

  ZVDAVManager();

  Ref<NSString> keyStringForURL(const Ref<NSURL>& url, const Ref<NSString>& username) const override;
  void timeToCloseConnection(const Ref<NSTimer>& timer) override;
  LockedRunner lockedRunnerForURLRequest(const Ref<NSURLRequest>& request, const Ref<NSString>& user,
                                         const Ref<NSString>& password, ZVDAVOperation operation);
  /// Takes a runner out of the pool for good; it goes once nobody holds it.
  void dropRunner(const Ref<NSString>& key, const Ref<ZVDAVRunner>& runner);

  Ref<NSData> doWebDAVOperation(ZVDAVOperation operation, const Ref<NSURL>& url,
                                const Ref<NSString>& xmlHTTPRequest, std::int32_t depth,
                                const Ref<NSString>& user, const Ref<NSString>& password,
                                Ref<NSString>* entityTag, Ref<NSError>* error);
  bool doUniversalOperation(ZVDAVOperation operation, const Ref<NSURL>& url, const Ref<NSString>& user,
                            const Ref<NSString>& password, Ref<NSError>* error);

  /// Guards `_runners`. Nothing blocks while it is held.
  std::mutex _mutex;
  std::unordered_map<Ref<NSString>, std::vector<Ref<ZVDAVRunner>>, ObjectHash, ObjectEqual> _runners;
};

}  // namespace zv
