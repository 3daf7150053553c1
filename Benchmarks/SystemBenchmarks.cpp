/*
 * Times two jobs over 100,000 items: adding up the size of a folder tree, against a plain `nftw`
 * walk, and building clip art from a photo library, against the same number of images spread over
 * ten libraries. The first row has an outside floor, while the second sets the code against itself
 * at two sizes to show how its time grows. Function-local statics build the data on first use and
 * keep it for later rounds, outside the timed loops.
 */
#include <ftw.h>

#include "Benchmarks/Support/SetUp.h"
#include "Tests/Support/Environment.h"
#include "ZVFoundation/Platform/Files/Preferences.h"
#include "ZVFoundation/Platform/Formats/NSPropertyListSerialization.h"
#include "ZVFoundation/Source/System/ZVCalculateFilesystemSizeOperation.h"
#include "ZVFoundation/Source/System/ZViPhotoIntegration.h"

namespace zv {
namespace {

constexpr int kFiles = 100'000;
constexpr int kImages = 100'000;
constexpr int kItemsPerGroup = 100;

struct Tree : test::ScratchFolder {
  Tree() {
    for (int file = 0; file < kFiles; ++file) {
      // Spreads the files over 1,000 folders of 100: file 12345 becomes "123/12345". Each holds
      // one byte, which `measureTree` relies on.
      write(std::to_string(file / kItemsPerGroup) + "/" + std::to_string(file), "x");
    }
  }
};

std::string treePath() {
  static const Tree tree;
  return tree.path();
}

void measureTree(benchmark::State& state) {
  const std::string path = treePath();
  for ([[maybe_unused]] auto iteration : state) {
    // With one byte per file, the expected size in bytes equals the number of files.
    bench::require(ZVCFSOCRecursivelyCalculateSize(NSFileManager::defaultManager(), path, nullptr) == kFiles);
  }
}

void walkTree(benchmark::State& state) {
  const std::string path = treePath();
  const auto ignore = [](const char*, const struct stat*, int, FTW*) { return 0; };
  // Returning 0 from the callback keeps the walk going, `FTW_PHYS` keeps it from following
  // symbolic links, and 16 bounds the folders held open at once.
  for ([[maybe_unused]] auto iteration : state) nftw(path.c_str(), ignore, 16, FTW_PHYS);
}

// `imageCount` must be a multiple of `kItemsPerGroup`, since the inner loop fills whole groups:
// 250 would give 300 images. 100,000 images make 1,000 albums with keys, besides the first one,
// which has no "KeyList".
Ref<NSDictionary> database(int imageCount) {
  const auto images = NSMutableDictionary::dictionary();
  const auto albums = NSMutableArray::array({NSDictionary::dictionary({{"AlbumName", "Library"}})});
  for (int first = 0; first < imageCount; first += kItemsPerGroup) {
    const auto keys = NSMutableArray::array();
    for (int image = first; image < first + kItemsPerGroup; ++image) {
      const std::string key = std::to_string(image);
      keys->addObject(key);
      const auto record = NSDictionary::dictionary(
          {{"ImagePath", "/full/" + key}, {"ThumbPath", "/small/" + key}, {"Caption", key}});
      images->setObject(record, key);
    }
    albums->addObject(NSDictionary::dictionary({{"AlbumName", std::to_string(first)}, {"KeyList", keys}}));
  }
  return NSDictionary::dictionary({{"List of Albums", albums}, {"Master Image List", images}});
}

/// `kImages` images in all, spread over this many libraries.
std::vector<Ref<ZViPhotoIntegration>> libraries(int count) {
  const test::ScratchFolder folder;
  // One database of `kImages / count` images serves all the objects made below, so ten libraries
  // share a file of 10,000 images.
  writeToFile(database(kImages / count), folder / "AlbumData.xml", false);
  CFPreferencesSetAppValue("RootDirectory", folder.path(), "com.apple.iPhoto");
  std::vector<Ref<ZViPhotoIntegration>> all(count);
  std::ranges::generate(all, make<ZViPhotoIntegration>);
  return all;
}

template <int LibraryCount>
void buildClipArt(benchmark::State& state) {
  // Each instantiation has its own static, so the single library and the ten are kept apart.
  static const auto all = libraries(LibraryCount);
  for ([[maybe_unused]] auto iteration : state) {
    // Holds all arrays until the iteration ends, so both sides have results for 100,000 images
    // alive at once and free them within the timed part.
    std::vector<Ref<NSArray>> results;
    for (const auto& library : all) {
      results.emplace_back(library->buildClipArtArray());
      bench::require(results.back()->count() == kImages / LibraryCount);
    }
  }
}

const bench::Ratio kTreeSize("System: size of 100,000 files / nftw", 2, measureTree, walkTree);

// Linear time gives about 1, and a search of the albums for each image would give 10.
const bench::Ratio kClipArt("System: clip art of 100,000 images in 1,000 albums / ten libraries of a tenth",
                            2, buildClipArt<1>, buildClipArt<10>);

}  // namespace
}  // namespace zv
