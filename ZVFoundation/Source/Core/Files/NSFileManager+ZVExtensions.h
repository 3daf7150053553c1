#pragma once

#include "ZVFoundation/Platform/Files/FSRef.h"
#include "ZVFoundation/Platform/Files/NSFileManager.h"

namespace zv {

/// With `traverseLink`, a link gives the attributes of its destination; only one link is followed,
/// and a relative one is taken from the link's folder.
ZV_EXPORT Ref<NSDictionary> attributesOfItemAtPath(const NSFileManager& self, const Ref<NSString>& path,
                                                   bool traverseLink, Ref<NSError>* error = nullptr);

/// The names in a folder, and their full paths. Nil when the folder cannot be listed.
ZV_EXPORT Ref<NSArray> contentsOfDirectoryAtURL(const NSFileManager& self, const Ref<NSURL>& url,
                                                Ref<NSError>* error = nullptr);
ZV_EXPORT Ref<NSMutableArray> fullPathDirectoryContentsAtPath(const NSFileManager& self,
                                                              const Ref<NSString>& path,
                                                              Ref<NSError>* error = nullptr);

/// The number of folders, and links to folders, in a folder; `NSNotFound` when it cannot be listed.
ZV_EXPORT NSUInteger directoryCountAtPath(const NSFileManager& self, const Ref<NSString>& path);

/// A system folder, made when it is missing. Nil, with an OS-status error, when there is none.
ZV_EXPORT Ref<NSURL> URLForSystemFolderWithType(const NSFileManager& self, OSType type, std::int16_t domain,
                                                Ref<NSError>* error = nullptr);
/// Its path. Only the low 16 bits of `domain` count.
ZV_EXPORT Ref<NSString> findSystemFolderType(const NSFileManager& self, OSType type, std::int32_t domain);

/// The first name of the series "report.pdf", "report-1.pdf" that is free in the folder; a numbered
/// name keeps only what precedes the first dot and follows the last. Nil when the folder is missing.
ZV_EXPORT Ref<NSString> uniqueFilename(const NSFileManager& self, const Ref<NSString>& name,
                                       const Ref<NSString>& folder);

/// Makes the folder, and those that lead to it, unless it exists.
ZV_EXPORT bool ensureDirectoryPathExists(const NSFileManager& self, const Ref<NSString>& path);
/// Makes the folders that lead to a file, never the file itself.
ZV_EXPORT bool ensureFilePathExists(const NSFileManager& self, const Ref<NSString>& path);

}  // namespace zv
