#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "Benchmarks/Support/SetUp.h"
#include "ZVFoundation/Platform/Files/Preferences.h"
#include "ZVFoundation/Platform/Files/UserFolders.h"

namespace zv {
namespace {

constexpr const char* kApplication = "org.example.bench";
constexpr int kKeys = 20;

/// The stored preferences of `kApplication`, as an application would keep them; gives the file.
std::string storedPreferences() {
  static const std::string file = [] {
    for (int key = 0; key < kKeys; ++key) {
      CFPreferencesSetAppValue("key-" + std::to_string(key), "a value of some length " + std::to_string(key),
                               kApplication);
    }
    bench::require(CFPreferencesAppSynchronize(kApplication), "The preferences could not be written");
    return userConfigDirectory()->fileSystemRepresentation() + "/ZVFoundation/Preferences/" + kApplication +
           ".plist";
  }();
  return file;
}

void synchronizeWithNothingPending(benchmark::State& state) {
  storedPreferences();
  for ([[maybe_unused]] auto iteration : state) bench::require(CFPreferencesAppSynchronize(kApplication));
}

void statFile(benchmark::State& state) {
  const std::string file = storedPreferences();
  struct stat status{};
  for ([[maybe_unused]] auto iteration : state) bench::require(stat(file.c_str(), &status) == 0);
}

/// Applications that nothing has read yet, each with the stored file of `kApplication`, for as long
/// as it lives. Read once, an application is known for good, so every iteration needs a new one.
class UnreadApplications {
 public:
  explicit UnreadApplications(benchmark::IterationCount count) {
    static int made = 0;
    const std::string file = storedPreferences();
    const std::string folder = file.substr(0, file.rfind('/') + 1);
    for (benchmark::IterationCount i = 0; i < count; ++i) {
      const std::string name = "org.example.unread-" + std::to_string(made++);
      _files.push_back(folder + name + ".plist");
      bench::require(link(file.c_str(), _files.back().c_str()) == 0, "The stored file could not be linked");
      _names.emplace_back(name);
    }
  }
  UnreadApplications(const UnreadApplications&) = delete;
  UnreadApplications& operator=(const UnreadApplications&) = delete;
  ~UnreadApplications() {
    for (const auto& file : _files) unlink(file.c_str());
  }

  const Ref<NSString>& name(benchmark::IterationCount i) const { return _names[i]; }

 private:
  std::vector<std::string> _files;
  std::vector<Ref<NSString>> _names;
};

void copyFirstValue(benchmark::State& state) {
  const UnreadApplications unread(state.max_iterations);
  benchmark::IterationCount i = 0;
  for ([[maybe_unused]] auto iteration : state)
    bench::require(CFPreferencesCopyAppValue("key-0", unread.name(i++)) != nullptr);
}

// Reading the file and its property list is most of it; the folder's check adds a stat of its path
// and an fstat of the folder.
const bench::Ratio kSynchronize("Preferences: synchronize with nothing pending / stat of the file", 29,
                                synchronizeWithNothingPending, statFile);

const bench::Ratio kFirstRead(
    "Preferences: first CFPreferencesCopyAppValue of an application / stat of its file", 34, copyFirstValue,
    statFile);

}  // namespace
}  // namespace zv
