#pragma once

#include <string>
#include <string_view>

#include "ZVFoundation/Platform/Objects/NSError.h"
#include "ZVFoundation/Platform/Values/NSData.h"

namespace zv {

class NSArchiver;
class NSUnarchiver;

/// Raised for an object that cannot be archived, and while a damaged archive is read.
inline constexpr const char* NSInconsistentArchiveException = "NSInconsistentArchiveException";
/// The domain of an archive that cannot be read; the code is 0.
inline constexpr const char* NSArchiveErrorDomain = "NSArchiveErrorDomain";

/// The protocol of a class that can be archived. Such a class also has a constructor that reads the
/// same items, in the same order, from an `NSUnarchiver&`, and one `ArchivedClass` object.
/// Strings, data, numbers, dates, `NSNull`, arrays, sets and dictionaries need none of this.
class ZV_EXPORT NSCoding {
 public:
  virtual void encodeWithCoder(NSArchiver& coder) const = 0;

 protected:
  ~NSCoding() = default;
};

/// Writes a sequential archive. An object that is reached twice is written twice.
class ZV_EXPORT NSArchiver {
 public:
  /// Raises for an object that cannot be archived, or that holds itself.
  static Ref<NSData> archivedDataWithRootObject(const Ref<NSObject>& root);

  /// The object may be nil.
  void encodeObject(const Ref<NSObject>& object);
  void encodeDataObject(const Ref<NSData>& data);
  /// One signed byte.
  void encodeChar(std::int8_t value);
  void encodeDouble(double value);

 private:
  NSArchiver() = default;

  void encodeInstance(const Ref<NSObject>& object);
  void encodeValue(const Ref<NSObject>& object);

  std::string _bytes;
  int _depth = 0;
};

/// Reads a sequential archive. Asking for another item than the next one raises.
class ZV_EXPORT NSUnarchiver {
 public:
  using Factory = Ref<NSObject> (*)(NSUnarchiver&);

  /// Safe on hostile bytes: a damaged archive gives nil and an error.
  static Ref<NSObject> unarchiveObjectWithData(const Ref<NSData>& data, Ref<NSError>* error = nullptr);

  Ref<NSObject> decodeObject();
  /// Raises when the next object is neither nil nor a `Kind`.
  template <class Kind>
  Ref<Kind> decodeObject() {
    const Ref<NSObject> object = decodeObject();
    if (object && !isKindOfClass<Kind>(object)) raiseDamaged();
    return cast<Kind>(object);
  }
  Ref<NSData> decodeDataObject();
  std::int8_t decodeChar();
  double decodeDouble();

  /// For a constructor that finds its items unsound.
  [[noreturn]] static void raiseDamaged();

  static void registerClass(const std::type_info& type, Factory factory);

 private:
  explicit NSUnarchiver(std::string_view bytes) : _rest(bytes) {}

  Ref<NSObject> decodeValue();
  Ref<NSObject> decodeInstance();
  NSArray::Storage decodeElements();

  std::string_view _rest;
  int _depth = 0;
};

/// Lets archives hold a class. Define one beside the class, at namespace scope:
///
///     const ArchivedClass<ZVCalendarEvent> kArchivedEvent;
template <class Class>
struct ArchivedClass {
  ArchivedClass() {
    NSUnarchiver::registerClass(typeid(Class),
                                [](NSUnarchiver& coder) -> Ref<NSObject> { return make<Class>(coder); });
  }
};

}  // namespace zv
