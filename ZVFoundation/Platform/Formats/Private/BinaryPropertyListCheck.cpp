/*
 * Walks the raw bytes of a binary property list and throws at the first thing that is out of
 * bounds, nested too deeply or too costly to unfold. `run` reads the trailer, which places the
 * offset table and names the root, and `visit` then follows references from there, finding each
 * object through the table. Objects that the root does not reach are not examined. All visits draw
 * on one allowance, which also bounds the walk itself.
 */
#include "ZVFoundation/Platform/Formats/Private/BinaryPropertyListCheck.h"

#include <bit>
#include <cmath>

#include "ZVFoundation/Platform/Formats/Private/PropertyListForms.h"

namespace zv {
namespace {

constexpr NSUInteger kHeaderSize = 8;
constexpr NSUInteger kTrailerSize = 32;

/// The high half of an object's first byte. The low half is a size, a count, or `kCountFollows`.
enum Kind : NSUInteger {
  kBoolean = 0x0,
  kInteger = 0x1,
  kReal = 0x2,
  kDate = 0x3,
  kData = 0x4,
  kASCII = 0x5,
  kUTF16 = 0x6,
  kArray = 0xA,
  kDictionary = 0xD
};
constexpr NSUInteger kCountFollows = 0xF;

/// What an unfolded list may cost, in bytes of memory: a fixed sum, and so much for each of its own.
constexpr NSUInteger kBaseAllowance = NSUInteger{32} << 20;
constexpr NSUInteger kAllowancePerByte = 256;
// For a list of 1000 bytes the allowance is 33,554,432 + 256,000 = 33,810,432, enough for 264,144
// objects at this cost if they hold no text or data.
constexpr NSUInteger kCostOfObject = 128;

void require(bool isSound) {
  if (!isSound) throw PropertyListFailure("The binary property list is damaged, cyclic or too large.");
}

class Check {
 public:
  explicit Check(std::string_view bytes)
      : _bytes(bytes), _allowance(kBaseAllowance + kAllowancePerByte * bytes.size()) {}

  void run() {
    require(_bytes.size() > kHeaderSize + kTrailerSize && _bytes.size() <= UINT32_MAX);
    const NSUInteger trailer = _bytes.size() - kTrailerSize;
    _offsetSize = numberAt(trailer + 6, 1);
    _referenceSize = numberAt(trailer + 7, 1);
    _objectCount = numberAt(trailer + 8, 8);
    _offsetTable = numberAt(trailer + 24, 8);
    // The count is bounded before it is multiplied: it is below 2^32 and `_offsetSize` comes from
    // one byte, so the product cannot overflow. An `_offsetSize` outside 1 to 8 is refused by
    // `numberAt` when the root is looked up.
    require(_offsetTable <= trailer && _objectCount <= trailer &&
            _objectCount * _offsetSize <= trailer - _offsetTable);
    require(_referenceSize >= 1 && _referenceSize <= 8);
    visit(numberAt(trailer + 16, 8), 0);
  }

 private:
  /// A big-endian number.
  NSUInteger numberAt(NSUInteger offset, NSUInteger size) const {
    require(size >= 1 && size <= 8 && NSRange{offset, size}.fitsWithin(_bytes.size()));
    NSUInteger number = 0;
    for (const char byte : _bytes.substr(offset, size)) {
      number = number << 8 | static_cast<unsigned char>(byte);
    }
    return number;
  }

  void spend(NSUInteger cost) {
    require(cost <= _allowance);
    _allowance -= cost;
  }

  /// Where the items of an object begin, and how many they are. They must lie before the table.
  NSRange itemsAt(NSUInteger offset, NSUInteger itemSize) const {
    // A first byte of 0x53 means 3 items that begin at the next byte. With 0x5F an integer object
    // holds the count: if 0x10 0x14 follows, `size` is 1, the count is 20 and the items begin at
    // `offset + 3`.
    NSRange items{offset + 1, numberAt(offset, 1) & 0xF};
    if (items.length == kCountFollows) {
      const NSUInteger marker = numberAt(offset + 1, 1);
      const NSUInteger size = NSUInteger{1} << (marker & 0xF);
      require(marker >> 4 == kInteger);
      items = {offset + 2 + size, numberAt(offset + 2, size)};
    }
    // Bounding the length first keeps the product below from wrapping round to a small number.
    require(items.length <= _offsetTable &&
            NSRange{items.location, items.length * itemSize}.fitsWithin(_offsetTable));
    return items;
  }

  void visitMembers(NSUInteger offset, NSUInteger referencesPerItem, int depth) {
    const NSRange items = itemsAt(offset, referencesPerItem * _referenceSize);
    // A dictionary stores all its key references and then all its value references, so two per
    // item covers both runs in one loop.
    for (NSUInteger i = 0; i < items.length * referencesPerItem; ++i) {
      visit(numberAt(items.location + i * _referenceSize, _referenceSize), depth + 1);
    }
  }

  /// libplist cuts a text short at a NUL, and aborts when the text is a key.
  void checkText(NSUInteger offset, NSUInteger unitSize) {
    const NSRange units = itemsAt(offset, unitSize);
    spend(units.length * unitSize);
    for (NSUInteger i = 0; i < units.length; ++i)
      require(numberAt(units.location + i * unitSize, unitSize) != 0);
  }

  void checkDate(NSUInteger offset) const {
    constexpr double kFarthestDate = 1e12;
    // The low half 3 stands for 2^3 = 8 bytes, the size of the double. A NaN is refused too, as it
    // compares false.
    require((numberAt(offset, 1) & 0xF) == 3 &&
            std::abs(std::bit_cast<double>(numberAt(offset + 1, 8))) < kFarthestDate);
  }

  /// A cycle shows as nesting without end.
  void visit(NSUInteger object, int depth) {
    require(depth <= kMaxPropertyListDepth && object < _objectCount);
    // An object is charged each time it is reached, not once. Arrays that refer repeatedly to the
    // same arrays can unfold into a huge tree from few bytes, and this is what stops them.
    spend(kCostOfObject);
    const NSUInteger offset = numberAt(_offsetTable + object * _offsetSize, _offsetSize);
    require(offset >= kHeaderSize && offset < _offsetTable);
    switch (numberAt(offset, 1) >> 4) {
      case kBoolean:
      case kInteger:
      case kReal:
        return;
      case kDate:
        return checkDate(offset);
      case kData:
        return spend(itemsAt(offset, 1).length);
      case kASCII:
        return checkText(offset, 1);
      case kUTF16:
        return checkText(offset, 2);
      case kArray:
        return visitMembers(offset, 1, depth);
      case kDictionary:
        return visitMembers(offset, 2, depth);
      default:
        require(false);
    }
  }

  std::string_view _bytes;
  NSUInteger _allowance;
  NSUInteger _offsetSize = 0;
  NSUInteger _referenceSize = 0;
  NSUInteger _objectCount = 0;
  NSUInteger _offsetTable = 0;
};

}  // namespace

void checkBinaryPropertyList(std::string_view bytes) { Check(bytes).run(); }

}  // namespace zv
