#pragma once

#include "ZVFoundation/Platform/Files/FSRef.h"
#include "ZVFoundation/Platform/Values/NSDictionary.h"
#include "ZVFoundation/Platform/Values/NSURL.h"

namespace zv {

/// Joins the parts as they are, escaping nothing; nil when that is no URL. A nil or zero port is
/// left out. A nil part, or a path that is not absolute, fails an assertion.
ZV_EXPORT Ref<NSURL> URLWithScheme(const Ref<NSString>& scheme, const Ref<NSString>& host,
                                   const Ref<NSNumber>& portNumber, const Ref<NSString>& path);
ZV_EXPORT Ref<NSURL> URLWithScheme(const Ref<NSString>& scheme, const Ref<NSString>& host,
                                   const Ref<NSString>& path);

/// Nil when the reference does not resolve.
ZV_EXPORT Ref<NSURL> fileURLWithFSRef(const FSRef& reference);
/// Appends each component to the root folder. A last component "/" marks a folder. Nil when a
/// component names no file, as one with a lone surrogate that stands for no byte does.
ZV_EXPORT Ref<NSURL> fileURLWithPathComponents(const Ref<NSArray>& components);

/// The components of the decoded path; an absolute path begins with "/".
ZV_EXPORT Ref<NSArray> pathComponents(const Ref<NSURL>& self);
/// Nil for a URL without a path.
ZV_EXPORT Ref<NSString> lastPathComponent(const Ref<NSURL>& self);
/// 0 when the URL has no port.
ZV_EXPORT std::uint16_t portInteger(const Ref<NSURL>& self);

/// The query's values by name, unescaped; a plus sign stays, and a later pair replaces an earlier
/// one. A pair is dropped when it lacks a name or a value, or its escapes are not ASCII. Nil for a
/// URL without a query.
ZV_EXPORT Ref<NSMutableDictionary> queryDictionary(const Ref<NSURL>& self);

/// Both give nil for a URL without a path, but the empty URL gets no slash and comes back as it is.
/// Appending gives nil, too, for a component that names no file.
ZV_EXPORT Ref<NSURL> URLByAppendingTrailingSlashToPath(const Ref<NSURL>& self);
ZV_EXPORT Ref<NSURL> URLByAppendingPathComponent(const Ref<NSURL>& self, const Ref<NSString>& component);

/// The parent, ending with a slash: "/cal/a.ics" and "/cal/old/" both give "/cal/".
ZV_EXPORT Ref<NSURL> URLByDeletingLastPathComponent(const Ref<NSURL>& self);

}  // namespace zv
