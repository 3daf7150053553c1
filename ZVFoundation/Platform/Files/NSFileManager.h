#pragma once

#include "ZVFoundation/Platform/Objects/NSError.h"

namespace zv {

/// The keys of an item's attributes: a string, a number, a date and a number.
inline constexpr const char* NSFileType = "NSFileType";
inline constexpr const char* NSFileSize = "NSFileSize";
inline constexpr const char* NSFileModificationDate = "NSFileModificationDate";
inline constexpr const char* NSFilePosixPermissions = "NSFilePosixPermissions";

inline constexpr const char* NSFileTypeRegular = "NSFileTypeRegular";
inline constexpr const char* NSFileTypeDirectory = "NSFileTypeDirectory";
inline constexpr const char* NSFileTypeSymbolicLink = "NSFileTypeSymbolicLink";
inline constexpr const char* NSFileTypeUnknown = "NSFileTypeUnknown";

/// The file system, by path. It keeps no state, so any thread may use any instance. Failures give
/// nil or false and a POSIX error; a nil path names no file.
class ZV_EXPORT NSFileManager : public NSObject {
 public:
  static NSFileManager& defaultManager();

  /// Follows links.
  bool fileExistsAtPath(const Ref<NSString>& path, bool* isDirectory = nullptr) const;
  bool isWritableFileAtPath(const Ref<NSString>& path) const;

  /// Of the item itself, also when it is a link.
  Ref<NSDictionary> attributesOfItemAtPath(const Ref<NSString>& path, Ref<NSError>* error = nullptr) const;
  /// As the link stores it.
  Ref<NSString> destinationOfSymbolicLinkAtPath(const Ref<NSString>& path,
                                                Ref<NSError>* error = nullptr) const;
  /// The names in a folder, in no defined order.
  Ref<NSArray> contentsOfDirectoryAtPath(const Ref<NSString>& path, Ref<NSError>* error = nullptr) const;

  /// With `withIntermediateDirectories`, a folder that exists already is no failure.
  bool createDirectoryAtPath(const Ref<NSString>& path, bool withIntermediateDirectories,
                             Ref<NSError>* error = nullptr) const;
  /// Removes a folder with all that is in it. Never follows a link.
  bool removeItemAtPath(const Ref<NSString>& path, Ref<NSError>* error = nullptr) const;
};

}  // namespace zv
