#pragma once

#include "ZVFoundation/Platform/Files/FileDescriptor.h"
#include "ZVFoundation/Platform/Values/NSData.h"

namespace zv {

inline constexpr const char* NSFileHandleOperationException = "NSFileHandleOperationException";

/// A file that is open for reading. A failed operation raises `NSFileHandleOperationException`.
class ZV_EXPORT NSFileHandle : public NSObject {
 public:
  explicit NSFileHandle(FileDescriptor file) : _file(std::move(file)) {}

  /// Nil when the file cannot be opened, or is a folder.
  static Ref<NSFileHandle> fileHandleForReadingAtPath(const Ref<NSString>& path);

  /// Shorter than `length` only at the end of the file. Memory is taken for what is read, not for
  /// `length`, so the largest `NSUInteger` reads to the end; running out of it is a failed read.
  Ref<NSData> readDataOfLength(NSUInteger length);
  NSUInteger offsetInFile() const;
  void seekToFileOffset(NSUInteger offset);
  /// Gives the new offset.
  NSUInteger seekToEndOfFile();

  /// For callers that want `errno` in place of an exception.
  const FileDescriptor& fileDescriptor() const { return _file; }
  /// For the owner of a handle that it keeps, to give up a number that may no longer be its own.
  FileDescriptor& fileDescriptor() { return _file; }

 private:
  FileDescriptor _file;
};

}  // namespace zv
