#include "ZVFoundation/Source/System/NSBundle+ZVExtensions.h"

namespace zv {

Ref<NSString> pathForFramework(const Ref<NSBundle>& self, const Ref<NSString>& name) {
  if (!self || !name) return nullptr;
  return self->privateFrameworksPath()->stringByAppendingPathComponent(
      name->stringByAppendingString(".framework"));
}

Ref<NSBundle> bundleForFramework(const Ref<NSBundle>& self, const Ref<NSString>& name) {
  return NSBundle::bundleWithPath(pathForFramework(self, name));
}

Ref<NSBundle> bundleForResource(const Ref<NSBundle>& self, const Ref<NSString>& name,
                                const Ref<NSString>& type) {
  return self && name ? NSBundle::bundleWithPath(self->pathForResource(name, type)) : nullptr;
}

Ref<NSObject> bundleName(const Ref<NSBundle>& self) {
  return self ? self->objectForInfoDictionaryKey("CFBundleName") : nullptr;
}

}  // namespace zv
