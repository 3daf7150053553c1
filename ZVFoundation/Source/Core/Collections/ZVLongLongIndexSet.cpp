#include "ZVFoundation/Source/Core/Collections/ZVLongLongIndexSet.h"

#include <endian.h>

namespace zv {
namespace {

const ArchivedClass<ZVLongLongIndexSet> archivedSet;
const ArchivedClass<ZVMutableLongLongIndexSet> archivedMutableSet;

ZVLongLongIndexSetList indexesInData(const Ref<NSData>& data) {
  ZVLongLongIndexSetList indexes;
  std::uint64_t entry = 0;
  for (NSUInteger offset = 0; offset < data->length(); offset += sizeof entry) {
    data->getBytes(&entry, {offset, sizeof entry});
    indexes.insert(indexes.end(), static_cast<long long>(be64toh(entry)));
  }
  return indexes;
}

}  // namespace

ZVLongLongIndexSet::ZVLongLongIndexSet(ZVLongLongIndexSetList indexes) : _reserved(std::move(indexes)) {
  _reserved.erase(kNotFound);
}

ZVLongLongIndexSet::ZVLongLongIndexSet(NSUnarchiver& coder)
    : ZVLongLongIndexSet(indexesInData(coder.decodeDataObject())) {}

long long ZVLongLongIndexSet::indexGreaterThanIndex(long long index) const {
  const auto bookmark = _bookmark.load(std::memory_order_relaxed);
  const bool isNextStep = bookmark != _reserved.end() && *bookmark == index;
  const auto greater = isNextStep ? std::next(bookmark) : _reserved.upper_bound(index);
  if (greater == _reserved.end()) return kNotFound;
  _bookmark.store(greater, std::memory_order_relaxed);
  return *greater;
}

long long ZVLongLongIndexSet::indexLessThanIndex(long long index) const {
  const auto notLess = _reserved.lower_bound(index);
  return notLess == _reserved.begin() ? kNotFound : *std::prev(notLess);
}

bool ZVLongLongIndexSet::isEqualToIndexSet(const Ref<ZVLongLongIndexSet>& other) const {
  return other && _reserved == other->_reserved;
}

Ref<NSMutableString> ZVLongLongIndexSet::indexesJoinedByString(const Ref<NSString>& separator) const {
  const Ref<NSString> format = "%lld";
  auto text = make<NSMutableString>();
  for (const long long index : _reserved) {
    if (text->length() > 0) text->appendString(separator);
    text->appendFormat(format, index);
  }
  return text;
}

Ref<ZVLongLongIndexSet> ZVLongLongIndexSet::copy() const { return make<ZVLongLongIndexSet>(_reserved); }

Ref<ZVMutableLongLongIndexSet> ZVLongLongIndexSet::mutableCopy() const {
  return make<ZVMutableLongLongIndexSet>(_reserved);
}

void ZVLongLongIndexSet::encodeWithCoder(NSArchiver& coder) const {
  const auto data = make<NSMutableData>();
  for (const long long index : _reserved) {
    const std::uint64_t entry = htobe64(static_cast<std::uint64_t>(index));
    data->appendBytes(&entry, sizeof entry);
  }
  coder.encodeDataObject(data);
}

bool ZVLongLongIndexSet::isEqual(const Ref<NSObject>& other) const {
  return isEqualToIndexSet(cast<ZVLongLongIndexSet>(other));
}

NSUInteger ZVLongLongIndexSet::hash() const {
  return (count() * 31 + static_cast<NSUInteger>(firstIndex())) * 31 + static_cast<NSUInteger>(lastIndex());
}

Ref<NSString> ZVLongLongIndexSet::description() const {
  return NSString::stringWithFormat("%@\n%@", NSObject::description(), indexesJoinedByString(", "));
}

Ref<NSObject> ZVLongLongIndexSet::copyObject() const { return copy(); }

Ref<NSObject> ZVLongLongIndexSet::mutableCopyObject() const { return mutableCopy(); }

void ZVMutableLongLongIndexSet::addIndex(long long index) {
  if (index != kNotFound) edit().insert(_reserved.end(), index);
}

void ZVMutableLongLongIndexSet::removeIndex(long long index) { edit().erase(index); }

void ZVMutableLongLongIndexSet::addIndexes(const Ref<ZVLongLongIndexSet>& other) {
  if (other.get() == this) return;
  for (const long long index : other) addIndex(index);
}

void ZVMutableLongLongIndexSet::removeIndexes(const Ref<ZVLongLongIndexSet>& other) {
  if (other.get() == this) return removeAllIndexes();
  for (const long long index : other) removeIndex(index);
}

void ZVMutableLongLongIndexSet::removeAllIndexes() { edit().clear(); }

ZVLongLongIndexSetList& ZVMutableLongLongIndexSet::edit() {
  ++_mutations;
  _bookmark.store(_reserved.cend(), std::memory_order_relaxed);
  return _reserved;
}

}  // namespace zv
