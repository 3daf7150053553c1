#pragma once

#include <mutex>
#include <vector>

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// The application's settings. A key is looked up in its own preferences, then in the suites that
/// were added, then in those that all applications share. Any thread may use it.
///
/// The application's identifier is that of the main bundle, or else the name of the process.
class ZV_EXPORT NSUserDefaults : public NSObject {
 public:
  NSUserDefaults();

  static NSUserDefaults& standardUserDefaults();

  void addSuiteNamed(const Ref<NSString>& applicationID);

  /// Nil when absent.
  Ref<NSObject> objectForKey(const Ref<NSString>& key) const;
  /// Nil when absent or no string.
  Ref<NSString> stringForKey(const Ref<NSString>& key) const;
  /// These read a number or a string, and give false or 0 for anything else.
  bool boolForKey(const Ref<NSString>& key) const;
  NSInteger integerForKey(const Ref<NSString>& key) const;

  /// The value comes first; nil removes the key.
  void setObject(const Ref<NSObject>& value, const Ref<NSString>& key);
  void setBool(bool value, const Ref<NSString>& key);
  void removeObjectForKey(const Ref<NSString>& key) { setObject(nullptr, key); }

  /// See `CFPreferencesAppSynchronize`.
  bool synchronize();

 private:
  std::vector<Ref<NSString>> domains() const;

  const Ref<NSString> _applicationID;
  mutable std::mutex _mutex;
  std::vector<Ref<NSString>> _domains;
};

}  // namespace zv
