#pragma once

#include "ZVFoundation/Platform/Values/NSDictionary.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// Answers from a copy in memory of the photo library's album database, "AlbumData.xml". Without a
/// database every answer is empty or nil, and a value of the wrong type counts as missing.
///
/// A record of an image has the keys "f" (its path), "h" (its thumbnail's path) and "t" (its
/// caption), but for those that the database lacks.
class ZV_EXPORT ZViPhotoIntegration : public NSObject {
 public:
  ZViPhotoIntegration() { loadLibrary(); }

  /// Reads the database anew: from the folder that the photo application's preference
  /// "RootDirectory" names, or else from its usual folder among the user's pictures. Only a
  /// regular file is read, links followed; anything else there, or a file too large for memory,
  /// means no database.
  void loadLibrary();

  /// In the order of the library; an album without a name is left out.
  Ref<NSMutableArray> buildAlbumNameArray() const;
  /// The image keys of the first album of that name; nil when there is none.
  Ref<NSArray> albumKeyListArray(const Ref<NSString>& albumName) const;
  /// Nil for an unknown key.
  Ref<NSMutableDictionary> getImageDictionary(const Ref<NSString>& imageKey) const;
  /// The record of every image, in no defined order, each with its `figureAlbum` under the key "c".
  Ref<NSMutableArray> buildClipArtArray() const;

  /// The name of the first album that holds the image. The very first album stands for the whole
  /// library, and is the answer only when no other holds it. Nil without albums.
  Ref<NSString> figureAlbum(const Ref<NSString>& imageKey, const Ref<NSArray>& albumArray) const;

 private:
  Ref<NSArray> albums() const;
  Ref<NSDictionary> images() const;

  Ref<NSDictionary> _xmlDictionary;
};

}  // namespace zv
