/*
 * Exercises ZViPhotoIntegration on AlbumData.xml files written below the home folder. A test
 * writes a library as a property list, may point the RootDirectory preference elsewhere, and then
 * compares the album names, key lists and image records that a reader gives. The preference and
 * the Pictures folder outlive a single test, so the fixture's destructor resets both. Further
 * tests put a pipe, a folder, a device or an oversized file in the database's place and expect
 * empty answers instead of a hang or a crash.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>

#include "Tests/Support/ResourceLimits.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Files/FileDescriptor.h"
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

// Both parts may be any object, so that tests can put a value of the wrong type in either place.
Ref<NSDictionary> album(const Ref<NSObject>& name, const Ref<NSObject>& keys) {
  return dictionary({{"AlbumName", name}, {"KeyList", keys}});
}

/// What the process has read so far, from files, devices and pipes alike.
std::uint64_t bytesReadSoFar() {
  // Each line holds a name with a colon and a number, so the loop takes one line per round.
  // Reading these counts adds to them too, which is why callers should compare a difference with a
  // roomy bound and not with zero.
  std::ifstream counts("/proc/self/io");
  std::string name;
  std::uint64_t count = 0;
  while (counts >> name >> count) {
    if (name == "rchar:") return count;
  }
  ADD_FAILURE() << "The kernel does not count what is read";
  return 0;
}

class PhotoLibrary : public ::testing::Test {
 protected:
  ~PhotoLibrary() override {
    // A null value removes the preference, so the next test starts with the usual folder.
    chooseLibrary(nullptr);
    fs::remove_all(home / "Pictures");
  }

  static void chooseLibrary(const Ref<NSObject>& path) {
    CFPreferencesSetAppValue("RootDirectory", path, "com.apple.iPhoto");
  }

  void writeLibrary(const Ref<NSObject>& albums, const Ref<NSObject>& images,
                    const char* folder = "Pictures/iPhoto Library") const {
    fs::create_directories(home / folder);
    // A failed assertion returns from this helper only; the calling test goes on.
    ASSERT_TRUE(writeToFile(dictionary({{"List of Albums", albums}, {"Master Image List", images}}),
                            (home / folder / "AlbumData.xml").native(), false));
  }

  const fs::path home = NSHomeDirectory()->fileSystemRepresentation();
  const fs::path database = home / "Pictures/iPhoto Library/AlbumData.xml";
};

/// Makes a reader on a thread of its own. One that is still waiting long after it should have
/// answered fails the test, and is let go: a reader held up at a pipe goes on once it has a writer.
Ref<ZViPhotoIntegration> readerThatAnswers(const fs::path& database) {
  constexpr auto kPatience = std::chrono::seconds(20);
  // The destructor of a future from std::async waits for its thread, so a stuck reader cannot just
  // be abandoned. It has to be released before this function can return.
  auto reader = std::async(std::launch::async, [] { return make<ZViPhotoIntegration>(); });
  if (reader.wait_for(kPatience) == std::future_status::timeout) {
    ADD_FAILURE() << "The reader waits for whatever stands in place of its database";
    // Opening the pipe for writing wakes a reader that is blocked in opening it, and closing it at
    // the end of this block gives that reader the end of the file. O_NONBLOCK makes the call fail
    // at once if nobody is reading, where it would otherwise block this thread too.
    const FileDescriptor writer = FileDescriptor::open(database.native(), O_WRONLY | O_NONBLOCK);
  }
  return reader.get();
}

bool isEmpty(const ZViPhotoIntegration& photos) {
  // The counts are read without a check for null, so a reader must give empty arrays even when
  // nothing could be loaded.
  return photos.buildAlbumNameArray()->count() == 0 && photos.buildClipArtArray()->count() == 0 &&
         !photos.getImageDictionary("1");
}

TEST_F(PhotoLibrary, GivesAlbumsAndRecords) {
  // Two albums share the name "Trip". The list of names keeps both, while a look-up by name gives
  // the keys of the first.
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

  // An image is filed under a later album in preference to "Library": image 2 is in Library, Trip
  // and Best and gets Trip, image 3 gets Best, and image 1, found nowhere else, stays in Library.
  // Only membership is checked, so the order of the records is left open. A missing thumbnail or
  // caption leaves out its key.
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
  // Bad values are dropped at the smallest level that works. "No keys" keeps its name but has no
  // key list, "Mixed" loses just the number, and image 1 loses its caption but stays a record. It
  // has no "c" because no album lists it.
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

  // Both top-level values now have the wrong type, and what the first load found must not remain.
  writeLibrary("no list", array({}));
  photos.loadLibrary();
  EXPECT_EQ(photos.buildAlbumNameArray()->count() + photos.buildClipArtArray()->count(), 0U);
}

TEST_F(PhotoLibrary, EachLoadLooksWhereThePreferencePoints) {
  writeLibrary(array({album("Usual", array({}))}), dictionary({}));
  writeLibrary(array({album("Moved", array({}))}), dictionary({}), "Pictures/moved");
  const test::ScratchFolder folder;
  // A desktop file of type Link plays the part of an alias, so the preference can lead to the
  // library indirectly.
  const std::string alias =
      folder.write("alias.desktop", "[Desktop Entry]\nType=Link\nName=Photos\nURL=file://" + home.native() +
                                        "/Pictures/moved\n");

  ZViPhotoIntegration photos;
  // An empty preference falls back to the usual folder, but a path that does not exist gives
  // nothing at all. That case comes last, so the checks after the loop show that no data of the
  // earlier loads is left in the same reader.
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

TEST_F(PhotoLibrary, OnlyARegularFileIsRead) {
  fs::create_directories(database.parent_path());
  // Functions make the obstacles one at a time, since all of them stand at the same path. A
  // blocking open of a pipe waits for a writer, hence the reader with a time limit.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"a pipe without a writer", [&] { ASSERT_EQ(mkfifo(database.c_str(), 0600), 0); }},
      {"a folder", [&] { fs::create_directory(database); }}};
  for (const auto& [kind, makeDatabase] : cases) {
    SCOPED_TRACE(kind);
    makeDatabase();
    EXPECT_TRUE(isEmpty(*readerThatAnswers(database)));
    fs::remove(database);
  }
}

TEST_F(PhotoLibrary, ADatabaseTooLargeForMemoryGivesEmptyAnswers) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "A sanitizer's allocator ends the process when memory runs out";
#endif
  fs::create_directories(database.parent_path());
  fs::create_symlink("/dev/zero", database);
  {
    // The limit keeps a reader that takes the device for a file from using up the machine.
    const test::MemoryLimit limit(64 << 20);
    const std::uint64_t before = bytesReadSoFar();
    EXPECT_TRUE(isEmpty(ZViPhotoIntegration()));
    EXPECT_LT(bytesReadSoFar() - before, 1U << 20) << "A device is never read";
  }
  // The link has to go first, or opening the path for writing would write to the device.
  fs::remove(database);

  std::ofstream(database).close();
  // At 1 GiB the file is sixteen times the limit set below, so it cannot be held in memory whole.
  fs::resize_file(database, 1 << 30);  // Sparse: it takes no room on the disk.
  {
    const test::MemoryLimit limit(64 << 20);
    EXPECT_TRUE(isEmpty(ZViPhotoIntegration()));
  }

  // Small enough to read, but not to hold as objects.
  std::ofstream list(database);
  // Opening the stream has already cut the file to nothing. Each element takes 18 bytes, so the
  // million of them make about 18 MB of text, well below 64 MiB.
  list << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>List of Albums</key><array>";
  for (int i = 0; i < 1'000'000; ++i) list << "<string>x</string>";
  list << "</array></dict></plist>";
  // Without this the tail could still sit in the stream's buffer. The reader would then give empty
  // answers because of broken XML and not for lack of memory.
  list.close();
  const test::MemoryLimit limit(64 << 20);
  EXPECT_TRUE(isEmpty(ZViPhotoIntegration()));
}

}  // namespace
}  // namespace zv
