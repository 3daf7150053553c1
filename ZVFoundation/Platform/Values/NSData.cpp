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
#include <optional>

#include "ZVFoundation/Platform/Files/FileDescriptor.h"
#include "ZVFoundation/Platform/Files/Private/WholeFile.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Objects/NSError.h"
#include "ZVFoundation/Platform/Values/NSURL.h"

namespace zv {
namespace {

/// What a read takes beyond what the file says that it holds. The size is only a hint: the kernel's
/// own files report none, and a file may grow.
constexpr NSUInteger kSlack = 4096;

/// The room for the first read of up to `limit` bytes: the limit, or less where the file holds less,
/// so that memory is taken for what is there and not for the limit alone. Nothing, with `errno`, when
/// the file cannot be asked.
std::optional<NSUInteger> firstRoom(const FileDescriptor& file, NSUInteger limit) {
  // Within the slack, the limit is the room whatever the file holds: a small read asks nothing first.
  if (limit <= kSlack) return limit;
  struct stat status{};
  if (fstat(file.get(), &status) != 0) return std::nullopt;
  const auto size = static_cast<NSUInteger>(std::max<off_t>(status.st_size, 0));
  // Where the file holds no more than the slack, the offset could spare no more than the slack.
  if (size <= kSlack) return std::min(limit, size + kSlack);
  const auto offset = static_cast<NSUInteger>(std::max<off_t>(lseek(file.get(), 0, SEEK_CUR), 0));
  return std::min(limit, (size > offset ? size - offset : 0) + kSlack);
}

}  // namespace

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
  const std::optional<NSUInteger> first = firstRoom(file, limit);
  if (!first) {
    failWithErrno(error);
    return nullptr;
  }
  // A file too large for memory, or a device without end, is a failure to read, not the host's end.
  try {
    auto data = make<NSData>();
    data->reserve(*first);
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
