#include "ZVFoundation/Platform/URLLoading/NSURLRequest.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Objects/NSException.h"

namespace zv {
namespace {

struct UnexaminedHosts {
  std::mutex mutex;
  std::set<std::string> names;
};

UnexaminedHosts& unexaminedHosts() {
  static Immortal<UnexaminedHosts> hosts;
  return *hosts;
}

auto isNamed(const Ref<NSString>& name) {
  checkNotNil(name, "field name");
  return [&name](const NSURLRequest::HeaderField& field) {
    return field.name->length() == name->length() &&
           field.name->caseInsensitiveCompare(name) == NSOrderedSame;
  };
}

}  // namespace

Ref<NSString> NSURLRequest::valueForHTTPHeaderField(const Ref<NSString>& name) const {
  const auto field = std::ranges::find_if(_fields, isNamed(name));
  return field == _fields.end() ? nullptr : field->value;
}

void NSURLRequest::setAllowsAnyHTTPSCertificate(bool allows, const Ref<NSString>& host) {
  if (!host) return;
  auto& hosts = unexaminedHosts();
  const std::lock_guard lock(hosts.mutex);
  if (allows) {
    hosts.names.insert(host->lowercaseString()->UTF8String());
  } else {
    hosts.names.erase(host->lowercaseString()->UTF8String());
  }
}

bool NSURLRequest::allowsAnyHTTPSCertificateForHost(const Ref<NSString>& host) {
  auto& hosts = unexaminedHosts();
  const std::lock_guard lock(hosts.mutex);
  return host && hosts.names.contains(host->lowercaseString()->UTF8String());
}

template <class Kind>
Ref<Kind> NSURLRequest::copyAs() const {
  auto copy = make<Kind>(_url, _timeoutInterval);
  copy->_fields = _fields;
  return copy;
}

Ref<NSURLRequest> NSURLRequest::copy() const { return cast<NSURLRequest>(copyObject()); }
Ref<NSMutableURLRequest> NSURLRequest::mutableCopy() const { return copyAs<NSMutableURLRequest>(); }
Ref<NSObject> NSURLRequest::copyObject() const { return this; }
Ref<NSObject> NSURLRequest::mutableCopyObject() const { return mutableCopy(); }

bool NSURLRequest::isEqual(const Ref<NSObject>& other) const {
  const auto request = cast<NSURLRequest>(other);
  return request && equalObjects(_url, request->_url) && _timeoutInterval == request->_timeoutInterval &&
         _fields.size() == request->_fields.size() &&
         std::ranges::all_of(_fields, [&](const HeaderField& field) {
           return field.value->isEqualToString(request->valueForHTTPHeaderField(field.name));
         });
}

NSUInteger NSURLRequest::hash() const { return ObjectHash()(_url); }

void NSMutableURLRequest::setValue(const Ref<NSString>& value, const Ref<NSString>& headerField) {
  if (!value) {
    std::erase_if(_fields, isNamed(headerField));
  } else if (const auto field = std::ranges::find_if(_fields, isNamed(headerField)); field != _fields.end()) {
    field->value = value->copy();
  } else {
    _fields.push_back({headerField->copy(), value->copy()});
  }
}

void NSMutableURLRequest::addValue(const Ref<NSString>& value, const Ref<NSString>& headerField) {
  if (!value) return;
  const auto earlier = valueForHTTPHeaderField(headerField);
  setValue(earlier ? NSString::stringWithFormat("%@,%@", earlier, value) : value, headerField);
}

Ref<NSObject> NSMutableURLRequest::copyObject() const { return copyAs<NSURLRequest>(); }

}  // namespace zv
