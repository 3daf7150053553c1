/*
 * Lets a test make a request through the shared ZVDAVManager in one line and compare the result as
 * plain text. String addresses become NSURL objects, and unless a test names another login, the
 * request carries the account that the test servers know. An error comes back through an out
 * parameter and is flattened to its domain and code, so success and failure can both be checked
 * with one string comparison.
 */
#pragma once

#include <string>

#include "Tests/Support/Servers/Certificates.h"
#include "Tests/Support/Servers/Server.h"
#include "ZVFoundation/Platform/Files/NSUserDefaults.h"
#include "ZVFoundation/Platform/Security/SecCertificate.h"
#include "ZVFoundation/Source/Network/ZVDAVManager.h"

namespace zv::test {

inline constexpr const char* allPropertiesRequest = R"(<propfind xmlns="DAV:"><allprop/></propfind>)";

inline ZVDAVManager& dav() { return ZVDAVManager::sharedManager(); }
inline NSUserDefaults& defaults() { return NSUserDefaults::standardUserDefaults(); }

inline Ref<NSURL> toURL(const std::string& address) { return NSURL::URLWithString(address); }

inline Ref<NSMutableURLRequest> requestFor(const std::string& address) {
  return NSMutableURLRequest::requestWithURL(toURL(address));
}

inline Ref<SecCertificate> toSecCertificate(const Certificate& certificate) {
  return SecCertificate::certificateWithData(NSData::dataWithBytes(certificate.der));
}

/// "HTTPStatusError 404", or "no error".
inline std::string summaryOf(const Ref<NSError>& error) {
  return error ? error->domain()->UTF8String() + ' ' + std::to_string(error->code()) : "no error";
}

/// What a fetch through the manager gives: the body, or the summary of the error.
inline std::string fetched(const std::string& address, const Ref<NSString>& user = serverUser,
                           const Ref<NSString>& password = serverPassword) {
  Ref<NSError> error;
  const auto body = dav().getURL(toURL(address), user, password, &error);
  // The handle decides, not the length: a body without bytes is still a body, and the error is
  // only looked at when the body is null.
  return body ? std::string(body->view()) : summaryOf(error);
}

/// The summary of the error of a PROPFIND through the manager.
inline std::string outcomeOfPropfind(const std::string& address) {
  Ref<NSError> error;
  // The properties that come back are dropped. The error starts out null, so it reads "no error"
  // unless the call sets it.
  dav().propertiesAtURL(toURL(address), allPropertiesRequest, ZVDAVDepthZero, serverUser, serverPassword,
                        &error);
  return summaryOf(error);
}

}  // namespace zv::test
