#include <algorithm>

#include "ZVFoundation/Platform/URLLoading/Private/CURLSupport.h"
#include "ZVFoundation/Platform/URLLoading/Private/URLErrors.h"
#include "ZVFoundation/Source/Core/Runtime/NSObject+ZVExtensions.h"
#include "ZVFoundation/Source/Network/ZVCURL.h"

namespace zv {

const char* const ZVCURLErrorDomain = "ZVCURLErrorDomain";

namespace {

struct StatusMessage {
  NSInteger status;
  const char* text;
};

constexpr StatusMessage kStatusMessages[] = {
    {400, "The server could not fulfill the request."},
    {401, "Permission denied. Make sure you entered your login details correctly."},
    {403, "Access has been forbidden by the server."},
    {404, "The requested resource could not be found by the server."},
    {405, "That method is not allowed at the URL."},
    {406, "The server failed to accept the request."},
    {408, "The server timed out waiting for the application to talk to it."},
    {413, "The request was larger than the server was willing to process."},
    {414, "The requested URL was larger than the server was willing to process."},
    {422, "The server could not follow the request due to semantic errors."},
    {423, "The requested resource is currently locked. Try again later."},
    {426,
     "Sorry, but the application is too old to work with the server. "
     "Make sure you have the latest version of the software."},
    {500, "The server raised an internal error. Try again later."},
    {501, "The server does not support the requested implementation."},
    {502, "The server received an invalid response from its downstream server."},
    {503, "The service is temporarily unavailable. Please try again later."},
    {505, "The server does not support the required version of the HTTP protocol."},
    {507, "You have hit your data quota on this user account."},
    {509, "You have hit your bandwidth quota on this user account."},
};

Ref<NSString> messageForStatus(NSInteger status, const NSBundle& bundle) {
  const auto localized = [&](const char* text) { return bundle.localizedStringForKey(text, "", "ZVCURL"); };
  const auto* known = std::ranges::find(kStatusMessages, status, &StatusMessage::status);
  if (known != std::end(kStatusMessages)) return localized(known->text);
  return NSString::stringWithFormat(localized("HTTP error %lu occurred."), status);
}

/// Takes the first line off `text`. A CR LF counts as two line ends, with an empty line between.
std::string_view takeLine(std::string_view& text) {
  const auto line = text.substr(0, text.find_first_of("\r\n"));
  text.remove_prefix(std::min(line.size() + 1, text.size()));
  return line;
}

Ref<NSString> headerText(std::string_view bytes) {
  return NSString::stringWithBytes(bytes, NSISOLatin1StringEncoding);
}

}  // namespace

void ZVCURL::collectHeaderLine(Ref<NSMutableData>& headers, std::string_view line) {
  if (!headers || line.starts_with("HTTP/1.1")) headers = make<NSMutableData>();
  headers->appendBytes(line.data(), line.size());
}

Ref<NSString> ZVCURL::responseForServerHTTPHeaders(const Ref<NSData>& headers) const {
  if (!headers) return nullptr;
  auto text = headers->view();
  return headerText(takeLine(text));
}

Ref<NSMutableDictionary> ZVCURL::dictionaryForServerHTTPHeaders(const Ref<NSData>& headers) const {
  if (!headers) return nullptr;
  constexpr std::string_view kSeparator = ": ";
  auto fields = NSMutableDictionary::dictionary();
  auto text = headers->view();
  takeLine(text);
  while (!text.empty()) {
    const auto line = takeLine(text);
    const auto split = line.find(kSeparator);
    if (split == std::string_view::npos || split != line.rfind(kSeparator)) continue;

    const auto name = headerText(line.substr(0, split))->lowercaseString();
    const auto value = headerText(line.substr(split + kSeparator.size()));
    const auto earlier = fields->objectForKey(name);
    fields->setObject(earlier ? NSString::stringWithFormat("%@, %@", earlier, value) : value, name);
  }
  return fields;
}

long ZVCURL::responseCode() const { return infoOf<long>(_curlPtr, CURLINFO_RESPONSE_CODE); }

Ref<NSError> ZVCURL::errorForHTTPStatus(NSInteger status) const {
  return errorForURL(requestURL(), "HTTPStatusError", status, messageForStatus(status, *bundle(this)));
}

Ref<NSError> ZVCURL::errorForCURLResult(int result) const {
  if (result == CURLE_ABORTED_BY_CALLBACK) return nullptr;
  const auto code = result >= 0 && result < CURL_LAST ? static_cast<CURLcode>(result) : CURL_LAST;
  return errorForURL(requestURL(), ZVCURLErrorDomain, result, curl_easy_strerror(code),
                     NSString::stringWithUTF8String(_failureReason.data()));
}

Ref<NSError> ZVCURL::errorPreferringHTTPStatus(int result) const {
  const long status = result == CURLE_HTTP_RETURNED_ERROR ? responseCode() : 0;
  return status > 0 ? errorForHTTPStatus(status) : ZVCURL::errorForCURLResult(result);
}

}  // namespace zv
