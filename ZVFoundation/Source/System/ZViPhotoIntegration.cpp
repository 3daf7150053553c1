#include "ZVFoundation/Source/System/ZViPhotoIntegration.h"

#include <new>
#include <unordered_map>

#include "ZVFoundation/Platform/Files/NSUserDefaults.h"
#include "ZVFoundation/Platform/Files/Preferences.h"
#include "ZVFoundation/Platform/Files/Private/WholeFile.h"
#include "ZVFoundation/Platform/Files/UserFolders.h"
#include "ZVFoundation/Platform/Formats/NSPropertyListSerialization.h"
#include "ZVFoundation/Source/Core/Text/NSString+ZVExtensions.h"

namespace zv {
namespace {

constexpr const char* kPreferencesDomain = "com.apple.iPhoto";

/// Nil unless `container` is a dictionary with a `Kind` under the key.
template <class Kind>
Ref<Kind> valueIn(const Ref<NSObject>& container, const Ref<NSString>& key) {
  const auto dictionary = cast<NSDictionary>(container);
  return dictionary ? dictionary->objectForKey<Kind>(key) : nullptr;
}

Ref<NSString> nameOfAlbum(const Ref<NSObject>& album) {
  const auto name = valueIn<NSString>(album, "AlbumName");
  return name ? name->copy() : nullptr;
}

Ref<NSArray> keysOfAlbum(const Ref<NSObject>& album) { return valueIn<NSArray>(album, "KeyList"); }

/// Tells the album of any number of images after one pass over the albums.
class AlbumIndex {
 public:
  explicit AlbumIndex(const Ref<NSArray>& albums) {
    if (!albums || albums->count() == 0) return;
    _libraryName = nameOfAlbum(albums->objectAtIndex(0));
    for (const auto& album : albums->objects().subspan(1)) {
      const auto name = nameOfAlbum(album);
      for (const auto& key : keysOfAlbum(album)) _namesByKey.try_emplace(key, name);
    }
  }

  Ref<NSString> albumNameForImage(const Ref<NSObject>& key) const {
    const auto found = _namesByKey.find(key);
    return found == _namesByKey.end() ? _libraryName : found->second;
  }

 private:
  Ref<NSString> _libraryName;
  std::unordered_map<Ref<NSObject>, Ref<NSString>, ObjectHash, ObjectEqual> _namesByKey;
};

/// Makes the records of images, which all share one set of key strings.
class RecordMaker {
 public:
  Ref<NSMutableDictionary> recordOf(const Ref<NSObject>& image,
                                    const Ref<NSString>& albumName = nullptr) const {
    if (!isKindOfClass<NSDictionary>(image)) return nullptr;
    auto record = NSMutableDictionary::dictionary();
    for (const auto& [databaseKey, recordKey] : _fields) {
      if (auto value = valueIn<NSString>(image, databaseKey)) record->setObject(std::move(value), recordKey);
    }
    if (albumName) record->setObject(albumName, _albumKey);
    return record;
  }

 private:
  const std::pair<Ref<NSString>, Ref<NSObject>> _fields[3] = {
      {"ImagePath", "f"}, {"ThumbPath", "h"}, {"Caption", "t"}};
  const Ref<NSObject> _albumKey = "c";
};

Ref<NSString> libraryPath() {
  CFPreferencesAppSynchronize(kPreferencesDomain);  // The library may have moved since the last look.
  NSUserDefaults defaults;
  defaults.addSuiteNamed(kPreferencesDomain);
  const auto chosen = defaults.stringForKey("RootDirectory");
  if (chosen && chosen->length() > 0) return chosen->stringByExpandingTildeInPath();
  return NSHomeDirectory()->stringByAppendingString("/Pictures/iPhoto Library");
}

}  // namespace

void ZViPhotoIntegration::loadLibrary() {
  _xmlDictionary = nullptr;  // Two large databases are never in memory at once.
  // Only a regular file: a device or a pipe in its place would hold up or end the host.
  const Ref<NSData> database = readRegularFile(
      stringByResolvingAliasesInPath(libraryPath())->stringByAppendingPathComponent("AlbumData.xml"));
  try {
    _xmlDictionary = cast<NSDictionary>(NSPropertyListSerialization::propertyListFromData(database));
  } catch (const std::bad_alloc&) {
    // A database that can be read but not held in memory is one that cannot be read.
    _xmlDictionary = nullptr;
  }
}

Ref<NSMutableArray> ZViPhotoIntegration::buildAlbumNameArray() const {
  auto names = NSMutableArray::array();
  for (const auto& album : albums()) {
    if (auto name = nameOfAlbum(album)) names->addObject(std::move(name));
  }
  return names;
}

Ref<NSArray> ZViPhotoIntegration::albumKeyListArray(const Ref<NSString>& albumName) const {
  if (!albumName) return nullptr;
  for (const auto& album : albums()) {
    if (!albumName->isEqualToString(nameOfAlbum(album))) continue;
    const auto listed = keysOfAlbum(album);
    if (!listed) return nullptr;

    NSArray::Storage keys;
    std::ranges::copy_if(listed->objects(), std::back_inserter(keys), isKindOfClass<NSString, NSObject>);
    return make<NSArray>(std::move(keys));
  }
  return nullptr;
}

Ref<NSMutableDictionary> ZViPhotoIntegration::getImageDictionary(const Ref<NSString>& imageKey) const {
  return RecordMaker().recordOf(valueIn<NSDictionary>(images(), imageKey));
}

Ref<NSMutableArray> ZViPhotoIntegration::buildClipArtArray() const {
  const AlbumIndex index(albums());
  const RecordMaker maker;
  auto records = NSMutableArray::array();
  for (const auto& [key, image] : images()) {
    if (auto record = maker.recordOf(image, index.albumNameForImage(key))) {
      records->addObject(std::move(record));
    }
  }
  return records;
}

Ref<NSString> ZViPhotoIntegration::figureAlbum(const Ref<NSString>& imageKey,
                                               const Ref<NSArray>& albumArray) const {
  if (!albumArray || albumArray->count() == 0) return nullptr;
  for (const auto& album : albumArray->objects().subspan(1)) {
    const auto keys = keysOfAlbum(album);
    if (keys && keys->containsObject(imageKey)) return nameOfAlbum(album);
  }
  return nameOfAlbum(albumArray->objectAtIndex(0));
}

Ref<NSArray> ZViPhotoIntegration::albums() const {
  return valueIn<NSArray>(_xmlDictionary, "List of Albums");
}

Ref<NSDictionary> ZViPhotoIntegration::images() const {
  return valueIn<NSDictionary>(_xmlDictionary, "Master Image List");
}

}  // namespace zv
