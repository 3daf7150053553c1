/*
 * Writes an object tree as one flat run of tagged bytes and reads it back. Encoding splits between
 * `encodeValue` for the built-in kinds and `encodeInstance` for classes with `NSCoding`, and both
 * come back to `encodeObject` for what they hold. Decoding mirrors this, consuming `_rest` from
 * the front. Classes are found by name in one shared table, which must know a class before an
 * instance of it is written or read. Trouble raises in both directions, and
 * `unarchiveObjectWithData` turns that into nil and an error.
 */
#include "ZVFoundation/Platform/Formats/NSCoder.h"

#include <bit>
#include <map>
#include <mutex>

#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Values/NSDate.h"
#include "ZVFoundation/Platform/Values/NSNull.h"
#include "ZVFoundation/Platform/Values/NSNumber.h"
#include "ZVFoundation/Platform/Values/NSSet.h"

namespace zv {

// An archive is `kMagic` and one object. Every item begins with a tag; numbers and counts are eight
// bytes, big-endian.

namespace {

constexpr std::string_view kMagic = "ZVArchive1";
// Both directions count alike: the root is at depth 1, so 256 objects nested in one another pass
// and the next one raises. This is also what stops the recursion for an object that holds itself.
constexpr int kMaxDepth = 256;

// These characters are the stored format, so changing one makes existing archives unreadable. The
// raw tags mark bare items, which `decodeObject` refuses, so a class that reads its items in the
// wrong order is noticed.
enum class Tag : char {
  nil = '0',
  null = 'N',
  string = 'S',
  data = 'B',
  boolean = 'T',
  integer = 'I',
  unsignedInteger = 'U',
  real = 'R',
  date = 'D',
  array = 'A',
  set = 'E',
  dictionary = 'M',
  instance = '{',  ///< Then the class name, the items that the class writes, and `endOfInstance`.
  endOfInstance = '}',
  rawData = 'b',
  rawChar = 'c',
  rawDouble = 'd',
};

// `ArchivedClass` objects at namespace scope fill the table during static initialisation, whose
// order across source files is not fixed. It is therefore made on first use. The lock lets one
// thread look up a class while another adds one.
class ClassTable {
 public:
  static ClassTable& shared() {
    static Immortal<ClassTable> table;
    return *table;
  }

  void add(const std::string& name, NSUnarchiver::Factory factory) {
    const std::lock_guard lock(_mutex);
    // A later registration under the same name replaces the earlier one.
    _factories[name] = factory;
  }

  NSUnarchiver::Factory find(std::string_view name) {
    const std::lock_guard lock(_mutex);
    const auto entry = _factories.find(name);
    return entry == _factories.end() ? nullptr : entry->second;
  }

 private:
  std::mutex _mutex;
  // The transparent comparison lets `find` search with a view into the archive, without building a
  // string.
  std::map<std::string, NSUnarchiver::Factory, std::less<>> _factories;
};

void put(std::string& out, Tag tag) { out += static_cast<char>(tag); }

// The highest byte goes first: 258 is written as six zero bytes, then 1, then 2.
void put(std::string& out, Tag tag, NSUInteger number) {
  put(out, tag);
  for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>(number >> shift);
}

// The bit pattern is stored, not a decimal text, so no precision is lost.
void put(std::string& out, Tag tag, double number) { put(out, tag, std::bit_cast<NSUInteger>(number)); }

void put(std::string& out, Tag tag, std::string_view bytes) {
  put(out, tag, bytes.size());
  out += bytes;
}

// The kind that the number holds picks the tag, so that true comes back as a boolean and not as
// the integer 1.
void putNumber(std::string& out, const NSNumber& number) {
  const NSNumber::Value& value = number.value();
  if (std::holds_alternative<double>(value)) return put(out, Tag::real, number.doubleValue());
  if (std::holds_alternative<bool>(value)) return put(out, Tag::boolean, number.unsignedIntegerValue());
  put(out, std::holds_alternative<NSInteger>(value) ? Tag::integer : Tag::unsignedInteger,
      number.unsignedIntegerValue());
}

/// Unit for unit, so that even ill-formed text comes back as it was.
void putString(std::string& out, const NSString& string) {
  // The count is in bytes, two for each unit: "Hi" has the count 4, then the bytes 00 48 00 69.
  put(out, Tag::string, 2 * string.length());
  for (const unichar unit : string.characters()) {
    out += {static_cast<char>(unit >> 8), static_cast<char>(unit)};
  }
}

// Each read of the archive ends up here, so this one comparison keeps them all within its bytes.
// The result is a view into the archive, not a copy.
std::string_view take(std::string_view& in, NSUInteger count) {
  if (count > in.size()) NSUnarchiver::raiseDamaged();
  const std::string_view taken = in.substr(0, count);
  in.remove_prefix(count);
  return taken;
}

Tag takeTag(std::string_view& in) { return static_cast<Tag>(take(in, 1).front()); }

void expect(std::string_view& in, Tag tag) {
  if (takeTag(in) != tag) NSUnarchiver::raiseDamaged();
}

NSUInteger takeNumber(std::string_view& in, NSUInteger size = sizeof(NSUInteger)) {
  NSUInteger number = 0;
  // Without the cast, a byte of 0x80 or more would be negative where `char` is signed, and would
  // set all the higher bits of the number.
  for (const char byte : take(in, size)) number = number << 8 | static_cast<unsigned char>(byte);
  return number;
}

double takeDouble(std::string_view& in) { return std::bit_cast<double>(takeNumber(in)); }

std::string_view takeBytes(std::string_view& in) { return take(in, takeNumber(in)); }

Ref<NSString> takeString(std::string_view& in) {
  std::u16string units;
  // An odd byte count leaves a single byte for the last round, where taking two raises.
  for (std::string_view bytes = takeBytes(in); !bytes.empty();) {
    units += static_cast<unichar>(takeNumber(bytes, sizeof(unichar)));
  }
  return make<NSString>(std::move(units));
}

Ref<NSDictionary> dictionaryOfPairs(const NSArray::Storage& keysAndValues) {
  // The elements run key, value, key, value, so an odd number means a key without its value.
  if (keysAndValues.size() % 2 != 0) NSUnarchiver::raiseDamaged();
  NSMutableDictionary dictionary;
  for (std::size_t i = 0; i < keysAndValues.size(); i += 2) {
    dictionary.setObject(keysAndValues[i + 1], keysAndValues[i]);
  }
  return dictionary.copy();
}

}  // namespace

Ref<NSData> NSArchiver::archivedDataWithRootObject(const Ref<NSObject>& root) {
  NSArchiver archiver;
  archiver._bytes = kMagic;
  archiver.encodeObject(root);
  return NSData::dataWithBytes(archiver._bytes);
}

void NSArchiver::encodeObject(const Ref<NSObject>& object) {
  if (++_depth > kMaxDepth) {
    NSException::raise(NSInconsistentArchiveException, "The object holds itself, or is nested too deeply.");
  }
  if (!object) {
    put(_bytes, Tag::nil);
  } else if (isKindOfClass<NSCoding>(object)) {
    encodeInstance(object);
  } else {
    encodeValue(object);
  }
  --_depth;
}

void NSArchiver::encodeInstance(const Ref<NSObject>& object) {
  const std::string name = object->className()->UTF8String();
  // Checking before writing makes a forgotten registration show up here, not later when the
  // archive is read.
  if (!ClassTable::shared().find(name)) {
    NSException::raise(NSInconsistentArchiveException,
                       "%s has no ArchivedClass, so it could not be read back.", name);
  }
  put(_bytes, Tag::instance, name);
  cast<NSCoding>(object)->encodeWithCoder(*this);
  put(_bytes, Tag::endOfInstance);
}

void NSArchiver::encodeValue(const Ref<NSObject>& object) {
  if (const auto string = cast<NSString>(object)) return putString(_bytes, *string);
  if (const auto number = cast<NSNumber>(object)) return putNumber(_bytes, *number);
  if (const auto data = cast<NSData>(object)) return put(_bytes, Tag::data, data->view());
  if (const auto date = cast<NSDate>(object)) {
    return put(_bytes, Tag::date, date->timeIntervalSinceReferenceDate());
  }
  if (isKindOfClass<NSNull>(object)) return put(_bytes, Tag::null);

  if (const auto array = cast<NSArray>(object)) {
    put(_bytes, Tag::array, array->count());
    for (const auto& element : array) encodeObject(element);
  } else if (const auto set = cast<NSSet>(object)) {
    put(_bytes, Tag::set, set->count());
    for (const auto& element : set) encodeObject(element);
  } else if (const auto dictionary = cast<NSDictionary>(object)) {
    // Keys and values count separately, so two pairs give 4. That lets `decodeElements` read them
    // just as it reads an array.
    put(_bytes, Tag::dictionary, 2 * dictionary->count());
    for (const auto& [key, value] : dictionary) {
      encodeObject(key);
      encodeObject(value);
    }
  } else {
    NSException::raise(NSInconsistentArchiveException, "%@ cannot be archived.", object->className());
  }
}

void NSArchiver::encodeDataObject(const Ref<NSData>& data) { put(_bytes, Tag::rawData, data->view()); }

void NSArchiver::encodeChar(std::int8_t value) {
  put(_bytes, Tag::rawChar);
  _bytes += static_cast<char>(value);
}

void NSArchiver::encodeDouble(double value) { put(_bytes, Tag::rawDouble, value); }

Ref<NSObject> NSUnarchiver::unarchiveObjectWithData(const Ref<NSData>& data, Ref<NSError>* error) {
  try {
    // Nil data becomes an empty view, which then fails as too short for `kMagic`.
    NSUnarchiver unarchiver(data ? data->view() : std::string_view());
    if (take(unarchiver._rest, kMagic.size()) != kMagic) raiseDamaged();
    Ref<NSObject> root = unarchiver.decodeObject();
    // Bytes left over after the root count as damage. An archived nil root gives nil without an
    // error, so only the error tells it from a failure.
    if (!unarchiver._rest.empty()) raiseDamaged();
    return root;
  } catch (const NSException& exception) {
    return failWith(error, NSError::errorWithDescription(NSArchiveErrorDomain, 0, exception.what()));
  }
}

Ref<NSObject> NSUnarchiver::decodeObject() {
  // Without this limit, a run of nested array tags could exhaust the stack.
  if (++_depth > kMaxDepth) raiseDamaged();
  Ref<NSObject> object = decodeValue();
  --_depth;
  return object;
}

Ref<NSObject> NSUnarchiver::decodeValue() {
  switch (takeTag(_rest)) {
    case Tag::nil:
      return nullptr;
    case Tag::null:
      return NSNull::null();
    case Tag::string:
      return takeString(_rest);
    case Tag::data:
      return NSData::dataWithBytes(takeBytes(_rest));
    case Tag::boolean:
      return NSNumber::numberWithBool(takeNumber(_rest) != 0);
    case Tag::integer:
      // The cast restores the sign: eight bytes of 0xFF become -1.
      return NSNumber::numberWithInteger(static_cast<NSInteger>(takeNumber(_rest)));
    case Tag::unsignedInteger:
      return NSNumber::numberWithUnsignedInteger(takeNumber(_rest));
    case Tag::real:
      return NSNumber::numberWithDouble(takeDouble(_rest));
    case Tag::date:
      return NSDate::dateWithTimeIntervalSinceReferenceDate(takeDouble(_rest));
    case Tag::array:
      return make<NSArray>(decodeElements());
    case Tag::set:
      return make<NSSet>(make<NSArray>(decodeElements()));
    case Tag::dictionary:
      return dictionaryOfPairs(decodeElements());
    case Tag::instance:
      return decodeInstance();
    default:
      raiseDamaged();
  }
}

Ref<NSObject> NSUnarchiver::decodeInstance() {
  const Factory factory = ClassTable::shared().find(takeBytes(_rest));
  // The length of an instance is not stored, so one of an unknown class cannot be skipped.
  if (!factory) raiseDamaged();
  Ref<NSObject> object = factory(*this);
  // A constructor that reads too few items leaves the next item's tag here in place of the end.
  // One that reads too many meets the end tag early and raises there.
  expect(_rest, Tag::endOfInstance);
  return object;
}

NSArray::Storage NSUnarchiver::decodeElements() {
  NSArray::Storage elements;
  // No memory is reserved from the stored count, so an absurd one simply runs out of bytes and
  // raises.
  for (NSUInteger left = takeNumber(_rest); left > 0; --left) {
    elements.push_back(decodeObject());
    // Nil has a tag, but it may only be a root or an item of an instance, never an element of a
    // collection.
    if (!elements.back()) raiseDamaged();
  }
  return elements;
}

Ref<NSData> NSUnarchiver::decodeDataObject() {
  expect(_rest, Tag::rawData);
  return NSData::dataWithBytes(takeBytes(_rest));
}

std::int8_t NSUnarchiver::decodeChar() {
  expect(_rest, Tag::rawChar);
  return static_cast<std::int8_t>(takeNumber(_rest, 1));
}

double NSUnarchiver::decodeDouble() {
  expect(_rest, Tag::rawDouble);
  return takeDouble(_rest);
}

void NSUnarchiver::raiseDamaged() {
  NSException::raise(NSInconsistentArchiveException, "The archive is damaged.");
}

void NSUnarchiver::registerClass(const std::type_info& type, Factory factory) {
  // This name must equal what `className()` gives for an instance, since `encodeInstance` searches
  // by that.
  ClassTable::shared().add(nameOfClass(type), factory);
}

}  // namespace zv
