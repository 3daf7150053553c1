#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ZVFoundation/Platform/Objects/NSObject.h"

namespace zv {

class FileDescriptor;
class NSError;
class NSMutableData;
class NSURL;

using NSDataWritingOptions = NSUInteger;
/// Write a temporary file, sync it and rename it: a crash or a full disk leaves the old content.
inline constexpr NSDataWritingOptions NSDataWritingAtomic = 1;

/// A block of bytes. A range outside it raises `NSRangeException`; when memory runs out,
/// `std::bad_alloc` is thrown.
class ZV_EXPORT NSData : public NSObject {
 public:
  NSData() = default;
  NSData(const void* bytes, NSUInteger length);
  ~NSData() override;

  static Ref<NSData> dataWithBytes(const void* bytes, NSUInteger length) {
    return make<NSData>(bytes, length);
  }
  static Ref<NSData> dataWithBytes(std::string_view bytes) {
    return dataWithBytes(bytes.data(), bytes.size());
  }
  /// Takes over a block that came from `malloc`.
  static Ref<NSData> dataWithBytesNoCopy(void* bytes, NSUInteger length);
  /// Nil, with a POSIX error, when the file cannot be read; `ENOMEM` when it does not fit in memory.
  static Ref<NSData> dataWithContentsOfFile(const Ref<NSString>& path, Ref<NSError>* error = nullptr);

  NSUInteger length() const { return _length; }
  /// Valid while the data lives unchanged; never null.
  const std::uint8_t* bytes() const;
  std::string_view view() const { return {reinterpret_cast<const char*>(bytes()), _length}; }
  void getBytes(void* buffer, NSRange range) const;

  /// False, with a POSIX error, when the file cannot be written.
  bool writeToFile(const Ref<NSString>& path, bool atomically, Ref<NSError>* error = nullptr) const;
  /// The same for a file URL; any other URL fails with `EINVAL`.
  bool writeToURL(const Ref<NSURL>& url, NSDataWritingOptions options, Ref<NSError>* error = nullptr) const;

  Ref<NSData> copy() const;
  Ref<NSMutableData> mutableCopy() const;

  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override;
  /// The bytes in hexadecimal, four to a group: "<0aff0001 02>".
  Ref<NSString> description() const override;
  Ref<NSObject> copyObject() const override;
  Ref<NSObject> mutableCopyObject() const override;

 private:
  friend class NSMutableData;
  friend Ref<NSData> readFileUpTo(const FileDescriptor& file, NSUInteger limit, Ref<NSError>* error);

  void reserve(NSUInteger capacity);

  std::uint8_t* _bytes = nullptr;
  NSUInteger _length = 0;
  NSUInteger _capacity = 0;
};

class ZV_EXPORT NSMutableData : public NSData {
 public:
  using NSData::NSData;

  std::span<std::uint8_t> mutableBytes() { return {_bytes, _length}; }
  /// Cuts the data, or fills it up with zeros.
  void setLength(NSUInteger length);
  void appendBytes(const void* bytes, NSUInteger length);
  void appendData(const Ref<NSData>& other) { appendBytes(other->bytes(), other->length()); }
  /// Removes the range and closes the gap.
  void deleteBytes(NSRange range);

  Ref<NSObject> copyObject() const override;
};

}  // namespace zv
