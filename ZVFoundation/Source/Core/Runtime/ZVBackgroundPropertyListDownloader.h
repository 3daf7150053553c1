#pragma once

#include <typeinfo>

#include "ZVFoundation/Platform/Objects/Selector.h"
#include "ZVFoundation/Platform/URLLoading/NSURLConnection.h"

namespace zv {

/// Fetches a property list without blocking, and hands it to a target.
///
///     void Updater::listDidArrive(const Ref<NSURL>& url, const Ref<NSArray>& list, void* contextInfo);
///
///     ZVBackgroundPropertyListDownloader::beginDownloadOfPropertyListWithURL<NSArray>(
///         url, this, ZV_SELECTOR(Updater, listDidArrive), nullptr, false);
///
/// The target is called exactly once, on the starting thread while its run loop runs in the default
/// mode; it is not kept alive, and one that has gone is not called. It gets nil, and the reason is
/// logged, when the download fails or gives no property list of the desired class. The HTTP status is
/// not examined. A download cannot be cancelled.
class ZV_EXPORT ZVBackgroundPropertyListDownloader : public NSObject, public NSURLConnectionDelegate {
 public:
  /// The class of which the result must be a kind.
  struct DesiredClass {
    template <std::derived_from<NSObject> Kind>
    static DesiredClass of() {
      return {&typeid(Kind), isKindOfClass<Kind, NSObject>};
    }

    const std::type_info* type;
    bool (*includes)(const Ref<NSObject>& object);
  };

  /// Raises `NSInvalidArgumentException` when the target does not answer `selector` with a URL, an
  /// object and a `void*`.
  ZVBackgroundPropertyListDownloader(Ref<NSURL> url, const Ref<NSObject>& target, Selector selector,
                                     void* contextInfo, DesiredClass desiredFinalObjectClass,
                                     bool finalObjectShouldBeMutable);

  template <std::derived_from<NSObject> DesiredFinalObjectClass>
  static void beginDownloadOfPropertyListWithURL(const Ref<NSURL>& url, const Ref<NSObject>& target,
                                                 const Selector& selector, void* contextInfo,
                                                 bool finalObjectShouldBeMutable) {
    make<ZVBackgroundPropertyListDownloader>(url, target, selector, contextInfo,
                                             DesiredClass::of<DesiredFinalObjectClass>(),
                                             finalObjectShouldBeMutable)
        ->beginDownload();
  }

  /// The connection keeps the downloader alive until it has called the target.
  void beginDownload();
  void callTargetWithFinalObject(const Ref<NSObject>& object) const;

  void connectionDidReceiveData(const Ref<NSURLConnection>& connection, const Ref<NSData>& data) override;
  void connectionDidFinishLoading(const Ref<NSURLConnection>& connection) override;
  void connectionDidFailWithError(const Ref<NSURLConnection>& connection, const Ref<NSError>& error) override;
  /// Always nil: a list is never to be kept in a cache.
  Ref<NSCachedURLResponse> connectionWillCacheResponse(const Ref<NSURLConnection>& /*connection*/,
                                                       const Ref<NSCachedURLResponse>& /*response*/) const {
    return nullptr;
  }

 private:
  Ref<NSObject> finalObject() const;

  const Ref<NSURL> _url;
  const Weak<NSObject> _nonretainedTarget;
  const Selector _doneSelector;
  void* const _contextInfo;
  const DesiredClass _desiredFinalObjectClass;
  const bool _finishedObjectShouldBeMutable;
  const Ref<NSMutableData> _downloadedData = make<NSMutableData>();
};

}  // namespace zv
