#include "ZVFoundation/Platform/Values/NSData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

#include "ZVFoundation/Platform/Files/FileDescriptor.h"
#include "ZVFoundation/Platform/Files/Private/WholeFile.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Objects/NSError.h"
#include "ZVFoundation/Platform/Values/NSURL.h"

namespace zv {

NSData::NSData(const void* bytes, NSUInteger length) {
  if (length == 0) return;
  reserve(length);
  std::memcpy(_bytes, bytes, length);
  _length = length;
}

NSData::~NSData() { std::free(_bytes); }

void NSData::reserve(NSUInteger capacity) {
  if (capacity <= _capacity) return;
  capacity = std::max(capacity, _capacity + _capacity / 2);
  void* grown = capacity < NSNotFound ? std::realloc(_bytes, capacity) : nullptr;
  if (!grown) throw std::bad_alloc();
  _bytes = static_cast<std::uint8_t*>(grown);
  _capacity = capacity;
}

Ref<NSData> NSData::dataWithBytesNoCopy(void* bytes, NSUInteger length) {
  CHandle<void, free> block(bytes);
  auto data = make<NSData>();
  data->_bytes = static_cast<std::uint8_t*>(block.release());
  data->_length = data->_capacity = length;
  return data;
}

Ref<NSData> NSData::dataWithContentsOfFile(const Ref<NSString>& path, Ref<NSError>* error) {
  const FileDescriptor file = FileDescriptor::open(path, O_RDONLY);
  if (!file) {
    failWithErrno(error);
    return nullptr;
  }
  return readWholeFile(file, error);
}

Ref<NSData> readWholeFile(const FileDescriptor& file, Ref<NSError>* error) {
  return readFileUpTo(file, std::numeric_limits<NSUInteger>::max(), error);
}

Ref<NSData> readFileUpTo(const FileDescriptor& file, NSUInteger limit, Ref<NSError>* error) {
  struct stat status{};
  if (fstat(file.get(), &status) != 0) {
    failWithErrno(error);
    return nullptr;
  }
  // A file too large for memory, or a device without end, is a failure to read, not the host's end.
  try {
    // The size is only a hint: the kernel's own files report none, and a file may grow. Memory is
    // taken as the bytes come, never for the limit alone, which may be far more than there is.
    constexpr NSUInteger kSlack = 4096;
    const off_t offset = std::max<off_t>(lseek(file.get(), 0, SEEK_CUR), 0);
    const NSUInteger left = status.st_size > offset ? static_cast<NSUInteger>(status.st_size - offset) : 0;
    auto data = make<NSData>();
    data->reserve(std::min(limit, left + kSlack));
    while (data->_length < limit) {
      const NSUInteger room = std::min(data->_capacity, limit) - data->_length;
      const auto count = file.read(data->_bytes + data->_length, room);
      if (!count) break;
      data->_length += *count;
      if (*count < room) return data;
      data->reserve(std::min(limit, data->_capacity + kSlack));
    }
    if (data->_length == limit) return data;
  } catch (const std::bad_alloc&) {
    failWithErrno(error, ENOMEM);
    return nullptr;
  }
  failWithErrno(error);
  return nullptr;
}

const std::uint8_t* NSData::bytes() const {
  static constexpr std::uint8_t kNothing = 0;
  return _bytes ? _bytes : &kNothing;
}

void NSData::getBytes(void* buffer, NSRange range) const {
  checkRange(range, _length);
  std::copy_n(bytes() + range.location, range.length, static_cast<std::uint8_t*>(buffer));
}

bool NSData::writeToFile(const Ref<NSString>& path, bool atomically, Ref<NSError>* error) const {
  return (atomically ? replaceFileAtomically(path, view()) : writeWholeFile(path, view())) ||
         failWithErrno(error);
}

bool NSData::writeToURL(const Ref<NSURL>& url, NSDataWritingOptions options, Ref<NSError>* error) const {
  if (!url || !url->isFileURL()) return failWithErrno(error, EINVAL);
  return writeToFile(url->path(), (options & NSDataWritingAtomic) != 0, error);
}

Ref<NSData> NSData::copy() const { return cast<NSData>(copyObject()); }

Ref<NSMutableData> NSData::mutableCopy() const { return make<NSMutableData>(_bytes, _length); }

bool NSData::isEqual(const Ref<NSObject>& other) const {
  const auto data = cast<NSData>(other);
  return data && data->view() == view();
}

NSUInteger NSData::hash() const { return std::hash<std::string_view>{}(view()); }

Ref<NSString> NSData::description() const {
  constexpr std::u16string_view kDigits = u"0123456789abcdef";
  constexpr NSUInteger kBytesInGroup = 4;
  std::u16string text = u"<";
  for (NSUInteger i = 0; i < _length; ++i) {
    if (i > 0 && i % kBytesInGroup == 0) text += u' ';
    text += {kDigits[_bytes[i] >> 4], kDigits[_bytes[i] & 0xF]};
  }
  return make<NSString>(std::move(text) + u'>');
}

Ref<NSObject> NSData::copyObject() const { return this; }

Ref<NSObject> NSData::mutableCopyObject() const { return mutableCopy(); }

void NSMutableData::setLength(NSUInteger length) {
  reserve(length);
  if (length > _length) std::memset(_bytes + _length, 0, length - _length);
  _length = length;
}

void NSMutableData::appendBytes(const void* bytes, NSUInteger length) {
  if (length == 0) return;
  // The bytes may be the data's own, which growing would move.
  const NSUInteger offset =
      reinterpret_cast<std::uintptr_t>(bytes) - reinterpret_cast<std::uintptr_t>(_bytes);
  reserve(_length + std::min(length, NSNotFound));
  std::memcpy(_bytes + _length, offset < _length ? _bytes + offset : bytes, length);
  _length += length;
}

void NSMutableData::deleteBytes(NSRange range) {
  checkRange(range, _length);
  if (range.length == 0) return;
  std::memmove(_bytes + range.location, _bytes + range.end(), _length - range.end());
  _length -= range.length;
}

Ref<NSObject> NSMutableData::copyObject() const { return dataWithBytes(view()); }

}  // namespace zv
