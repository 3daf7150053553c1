#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Files/Preferences.h"
#include "ZVFoundation/Platform/Files/UserFolders.h"
#include "ZVFoundation/Platform/Formats/NSPropertyListSerialization.h"
#include "ZVFoundation/Platform/Values/NSNumber.h"
#include "ZVFoundation/Source/System/ZViPhotoIntegration.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
constexpr auto dictionary = NSDictionary::dictionary;
constexpr auto array = NSArray::array;

Ref<NSDictionary> album(const Ref<NSObject>& name, const Ref<NSObject>& keys) {
  return dictionary({{"AlbumName", name}, {"KeyList", keys}});
}

class PhotoLibrary : public ::testing::Test {
 protected:
  ~PhotoLibrary() override {
    chooseLibrary(nullptr);
    fs::remove_all(home / "Pictures");
  }

  static void chooseLibrary(const Ref<NSObject>& path) {
    CFPreferencesSetAppValue("RootDirectory", path, "com.apple.iPhoto");
  }

  void writeLibrary(const Ref<NSObject>& albums, const Ref<NSObject>& images,
                    const char* folder = "Pictures/iPhoto Library") const {
    fs::create_directories(home / folder);
    ASSERT_TRUE(writeToFile(dictionary({{"List of Albums", albums}, {"Master Image List", images}}),
                            (home / folder / "AlbumData.xml").native(), false));
  }

  const fs::path home = NSHomeDirectory()->fileSystemRepresentation();
};

TEST_F(PhotoLibrary, GivesAlbumsAndRecords) {
  const auto albums = array({album("Library", array({"1", "2", "3"})), album("Trip", array({"2"})),
                             album("Best", array({"3", "2"})), album("Trip", array({}))});
  writeLibrary(albums,
               dictionary({{"1", dictionary({{"ImagePath", "/1"}, {"ThumbPath", "/t"}, {"Caption", "Dog"}})},
                           {"2", dictionary({{"ImagePath", "/2"}})},
                           {"3", dictionary({{"ImagePath", "/3"}})}}));
  const ZViPhotoIntegration photos;

  EXPECT_EQUAL_OBJECTS(photos.buildAlbumNameArray(), array({"Library", "Trip", "Best", "Trip"}));
  EXPECT_EQUAL_OBJECTS(photos.albumKeyListArray("Trip"), array({"2"}));
  EXPECT_EQ(photos.albumKeyListArray("Tri"), nullptr);
  EXPECT_EQUAL_OBJECTS(photos.getImageDictionary("1"), dictionary({{"f", "/1"}, {"h", "/t"}, {"t", "Dog"}}));
  EXPECT_EQ(photos.getImageDictionary("4"), nullptr);

  const auto records = photos.buildClipArtArray();
  EXPECT_EQ(records->count(), 3U);
  EXPECT_TRUE(
      records->containsObject(dictionary({{"f", "/1"}, {"h", "/t"}, {"t", "Dog"}, {"c", "Library"}})));
  EXPECT_TRUE(records->containsObject(dictionary({{"f", "/2"}, {"c", "Trip"}})));
  EXPECT_TRUE(records->containsObject(dictionary({{"f", "/3"}, {"c", "Best"}})));

  EXPECT_EQ(photos.figureAlbum("1", albums), "Library");
  EXPECT_EQ(photos.figureAlbum("2", albums), "Trip");
  EXPECT_EQ(photos.figureAlbum("2", array({})), nullptr);
}

TEST_F(PhotoLibrary, AValueOfTheWrongTypeCountsAsMissing) {
  const auto number = NSNumber::numberWithInt(1);
  writeLibrary(
      array({album(number, array({})), "no album", album("No keys", "1"),
             album("Mixed", array({number, "9"}))}),
      dictionary({{"1", dictionary({{"ImagePath", "/1"}, {"Caption", number}})}, {"2", "no image"}}));
  ZViPhotoIntegration photos;
  EXPECT_EQUAL_OBJECTS(photos.buildAlbumNameArray(), array({"No keys", "Mixed"}));
  EXPECT_EQ(photos.albumKeyListArray("No keys"), nullptr);
  EXPECT_EQUAL_OBJECTS(photos.albumKeyListArray("Mixed"), array({"9"}));
  EXPECT_EQ(photos.getImageDictionary("2"), nullptr);
  EXPECT_EQUAL_OBJECTS(photos.buildClipArtArray(), array({dictionary({{"f", "/1"}})}));

  writeLibrary("no list", array({}));
  photos.loadLibrary();
  EXPECT_EQ(photos.buildAlbumNameArray()->count() + photos.buildClipArtArray()->count(), 0U);
}

TEST_F(PhotoLibrary, EachLoadLooksWhereThePreferencePoints) {
  writeLibrary(array({album("Usual", array({}))}), dictionary({}));
  writeLibrary(array({album("Moved", array({}))}), dictionary({}), "Pictures/moved");
  const test::ScratchFolder folder;
  const std::string alias =
      folder.write("alias.desktop", "[Desktop Entry]\nType=Link\nName=Photos\nURL=file://" + home.native() +
                                        "/Pictures/moved\n");

  ZViPhotoIntegration photos;
  const std::pair<std::string, Ref<NSArray>> cases[] = {{"~/Pictures/moved", array({"Moved"})},
                                                        {"", array({"Usual"})},
                                                        {alias, array({"Moved"})},
                                                        {"/missing", array({})}};
  for (const auto& [preference, names] : cases) {
    chooseLibrary(preference);
    photos.loadLibrary();
    EXPECT_EQUAL_OBJECTS(photos.buildAlbumNameArray(), names) << preference;
  }
  EXPECT_EQ(photos.albumKeyListArray("Usual"), nullptr);
  EXPECT_EQ(photos.getImageDictionary("1"), nullptr);
  EXPECT_EQ(photos.buildClipArtArray()->count(), 0U);
}

}  // namespace
}  // namespace zv
