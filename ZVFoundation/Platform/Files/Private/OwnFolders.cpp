#include "ZVFoundation/Platform/Files/Private/OwnFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <span>

#include "ZVFoundation/Platform/Files/Private/GroupVerdicts.h"
#include "ZVFoundation/Platform/Files/Private/KeptDescriptor.h"
#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Platform/Objects/Private/ClosingCHandle.h"

namespace zv {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;
constexpr mode_t kEnterableByOthers = S_IXGRP | S_IXOTH;

/// Who may have made what is taken: for writing, the user alone; for reading, also the owner of the
/// folder that holds it, and root, who could have written anything anyway.
enum class Rule { write, read };

/// Whether a link or a folder that `owner` made may stand where the user, or `holderOwner` who owns
/// the folder that holds it, wants one under `rule`. For writing, the two are the same.
bool isOwnedBy(uid_t owner, uid_t holderOwner, Rule rule) {
  return owner == holderOwner || owner == geteuid() || (rule == Rule::read && owner == 0);
}

/// What the link `name` in `parent` leads to, opened with `flags`, when the user or `holderOwner`
/// made the link (or root, under the reading rule). -1 otherwise, with `errno` as it was when there is no
/// link, and `EPERM` when someone else made it. The link is read from the very one whose owner was examined.
int openThroughLink(int parent, const char* name, int flags, uid_t holderOwner, Rule rule) {
  const int reason = errno;
  const FileDescriptor link(static_cast<int>(openat(parent, name, O_PATH | O_NOFOLLOW | O_CLOEXEC)));
  struct stat status{};
  if (!link || fstat(link.get(), &status) != 0 || !S_ISLNK(status.st_mode)) {
    errno = reason;
    return -1;
  }
  if (!isOwnedBy(status.st_uid, holderOwner, rule)) {
    errno = EPERM;
    return -1;
  }
  std::array<char, PATH_MAX> target{};
  const ssize_t length = readlinkat(link.get(), "", target.data(), target.size() - 1);
  if (length < 0) return -1;
  if (static_cast<std::size_t>(length) == target.size() - 1) {
    errno = ENAMETOOLONG;
    return -1;
  }
  return static_cast<int>(TEMP_FAILURE_RETRY(openat(parent, target.data(), flags | O_CLOEXEC)));
}

/// Opens `name` in `parent` with `flags`, and through a link in its place when the user or
/// `holderOwner` made it; `isLink` tells which.
int openWithLinkOf(int parent, const char* name, int flags, uid_t holderOwner, Rule rule, bool& isLink) {
  const int number =
      static_cast<int>(TEMP_FAILURE_RETRY(openat(parent, name, flags | O_NOFOLLOW | O_CLOEXEC)));
  // A link gives ELOOP, or ENOTDIR where a folder is asked for.
  isLink = number < 0 && (errno == ELOOP || errno == ENOTDIR);
  return isLink ? openThroughLink(parent, name, flags, holderOwner, rule) : number;
}

/// What stands at `name` in `parent`, unfollowed; zeroes when nothing can be examined there.
struct stat statusAt(int parent, const char* name) {
  struct stat status{};
  fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW);
  return status;
}

/// Logs a refusal once for each thing refused (the one that `status` describes, or one in its place
/// later) and each reason. Only so many are remembered, so that a host that runs for a year cannot
/// gather them.
void logRefusal(const struct stat& status, const std::string& path, const std::string& reason,
                const char* consequence) {
  constexpr std::size_t kMostRemembered = 1000;
  static std::mutex mutex;
  static Immortal<std::set<std::string>> logged;
  const std::string thing = std::to_string(status.st_dev) + ':' + std::to_string(status.st_ino) + ':' +
                            std::to_string(status.st_ctim.tv_sec) + '.' +
                            std::to_string(status.st_ctim.tv_nsec);
  const std::lock_guard lock(mutex);
  if (logged->size() >= kMostRemembered) logged->clear();
  if (logged->insert(thing + ' ' + path + ' ' + reason + ' ' + consequence).second) {
    NSLog("%s is not read: %s; %s", path, reason, consequence);
  }
}

/// Why what is open may not be read, or null. `isKeptFromOthers`: whether the folder that holds it
/// keeps others out, so that a file in it is theirs to write only in name. Only what its group may
/// write asks `verdicts`, as the group's verdict may walk the users; they are made then, when the
/// reading has none yet, so that a reading that judges no group allocates none.
const char* refusalOf(const struct stat& status, uid_t holderOwner, bool isKeptFromOthers,
                      std::shared_ptr<GroupVerdicts>& verdicts) {
  if (!isOwnedBy(status.st_uid, holderOwner, Rule::read)) return "it belongs to another user";
  if ((status.st_mode & kWritableByOthers) == 0 || (!S_ISDIR(status.st_mode) && isKeptFromOthers)) {
    return nullptr;
  }
  if ((status.st_mode & S_IWOTH) != 0) return "others may write in it";
  if (!verdicts) verdicts = std::make_shared<GroupVerdicts>();
  return verdicts->isGroupOfOwnerAlone(status) ? nullptr : "a group that others may share may write in it";
}

/// Whether the folder at `path`, which leads to the library's own folders and could not be opened
/// for `reason`, is to be taken as missing: what belongs to someone else and this process may not
/// see (`EACCES`), or is not a folder (`ENOTDIR`), cannot have been planted for it. What stops the
/// opening is the deepest step of the path that can be examined; when that is the user's own, the
/// user made it so, and it is still refused. A link whose end cannot be examined counts as the
/// link's, and so as the user's.
bool isOutOfSight(std::string path, int reason) {
  if (reason != EACCES && reason != ENOTDIR) return false;
  for (;;) {
    struct stat status{};
    if (stat(path.c_str(), &status) == 0) return status.st_uid != geteuid();
    const std::size_t slash = path.find_last_of('/');
    if ((errno != EACCES && errno != ENOTDIR) || slash == std::string::npos || path.size() <= 1) return false;
    path.resize(std::max<std::size_t>(slash, 1));
  }
}

bool isSameFile(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

/// The home that the environment names, as it stands; none when it is unset or cannot be examined.
std::optional<struct stat> environmentsHome() {
  const char* path = std::getenv("HOME");
  struct stat status{};
  if (path == nullptr || *path == '\0' || stat(path, &status) != 0) return std::nullopt;
  return status;
}

/// Why a folder on the way to the library's own, the base or one above it, may not be read, or
/// null. The rule is that of the folders inside, but for whose it may be: the owner of the folder
/// above counts for nothing, as that folder is checked in its turn. It may be the user's, root's,
/// or `homeOwner`'s, the owner of the home that a process run as root was given (the user
/// otherwise). A folder that others may write passes when it is sticky, as `/tmp` is, since no one
/// else may then rename or remove the next folder of the path: that one passed this rule, and so is
/// the user's, root's or the home owner's, or it is the library's own, checked in its turn as the
/// user's, root's or the base owner's.
const char* refusalOfFolderOnTheWay(const struct stat& status, uid_t homeOwner,
                                    std::shared_ptr<GroupVerdicts>& verdicts) {
  if ((status.st_mode & S_ISVTX) != 0 && isOwnedBy(status.st_uid, homeOwner, Rule::read)) return nullptr;
  return refusalOf(status, homeOwner, false, verdicts);
}

/// The path of the open `folder`, as the kernel names it, or `fallback` where it cannot tell.
std::string pathOf(int folder, const std::string& fallback) {
  std::array<char, PATH_MAX> path{};
  const std::string link = "/proc/self/fd/" + std::to_string(folder);
  const ssize_t length = readlink(link.c_str(), path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) == path.size()) return fallback;
  return {path.data(), static_cast<std::size_t>(length)};
}

/// A folder on the way to the library's own that may not be read: what it is, where, and why.
struct RefusalOnTheWay {
  struct stat status{};
  std::string path;
  std::string reason;
};

/// The first of the open `base` and the folders above it that may not be read: up to the home
/// that the environment names, the home included, or else up to `/`. Each is found from the one
/// below it, as its `..`, so that the folders checked are the very ones above what is read,
/// whatever path or link led to it; so a user who may write in one of them, and could swap the
/// folder below for one of theirs, is found wherever the path went.
std::optional<RefusalOnTheWay> refusalOnTheWayTo(const OwnReading& base) {
  // Looking up `..` needs only the right to search the folder below, not to list the one above.
  constexpr int kFolderAboveFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  const std::optional<struct stat> home = environmentsHome();
  const uid_t homeOwner = geteuid() == 0 && home ? home->st_uid : geteuid();
  FileDescriptor above;
  int folder = base.descriptor.get();
  struct stat status = base.status;
  // How far above `base` the folder is, to name it where the kernel cannot.
  int steps = 0;
  const auto pathOfFolder = [&] {
    std::string fallback = base.path;
    for (int step = 0; step < steps; ++step) fallback += "/..";
    return pathOf(folder, fallback);
  };
  for (;;) {
    if (const char* reason = refusalOfFolderOnTheWay(status, homeOwner, base.verdicts)) {
      return RefusalOnTheWay{status, pathOfFolder(), reason};
    }
    if (home && isSameFile(status, *home)) return std::nullopt;
    FileDescriptor parent(static_cast<int>(TEMP_FAILURE_RETRY(openat(folder, "..", kFolderAboveFlags))));
    struct stat parentStatus{};
    if (!parent || fstat(parent.get(), &parentStatus) != 0) {
      const int reason = errno;
      return RefusalOnTheWay{status, pathOfFolder() + "/..",
                             std::string("it cannot be opened (") + g_strerror(reason) + ')'};
    }
    if (isSameFile(parentStatus, status)) return std::nullopt;  // `/`, which is its own `..`.
    above = std::move(parent);
    folder = above.get();
    status = parentStatus;
    ++steps;
  }
}

/// Whether the entry `name` of `folder`, which could not be opened, is no regular file where it
/// stands, or at the end of a link in its place that may be followed there.
bool isStandingNotRegularFile(const OwnReading& folder, const char* name) {
  struct stat standing{};
  if (fstatat(folder.descriptor.get(), name, &standing, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISLNK(standing.st_mode) && (!isOwnedBy(standing.st_uid, folder.status.st_uid, Rule::read) ||
                                    fstatat(folder.descriptor.get(), name, &standing, 0) != 0)) {
    return false;
  }
  return !S_ISREG(standing.st_mode);
}

constexpr const char* kTakenAsMissing = "it is taken as missing";

OwnReading walkToRead(const Ref<NSString>& base, std::span<const char* const> names, const char* consequence,
                      std::shared_ptr<GroupVerdicts> verdicts) {
  OwnReading folder;
  folder.verdicts = std::move(verdicts);
  folder.path = base ? base->fileSystemRepresentation() : std::string();
  folder.descriptor =
      FileDescriptor(static_cast<int>(TEMP_FAILURE_RETRY(open(folder.path.c_str(), kFolderFlags))));
  if (!folder.descriptor || fstat(folder.descriptor.get(), &folder.status) != 0) {
    const int reason = errno;
    if (reason != ENOENT) {
      folder.isRefused = static_cast<bool>(folder.descriptor) || !isOutOfSight(folder.path, reason);
      logRefusal(statusAt(AT_FDCWD, folder.path.c_str()), folder.path,
                 std::string("it cannot be opened (") + g_strerror(reason) + ')',
                 folder.isRefused ? consequence : kTakenAsMissing);
    }
    folder.descriptor = FileDescriptor();
    return folder;
  }
  // What stands above the base could have been swapped, unless each folder there is kept from others.
  if (const std::optional<RefusalOnTheWay> refusal = refusalOnTheWayTo(folder)) {
    logRefusal(refusal->status, refusal->path, refusal->reason, consequence);
    folder.descriptor = FileDescriptor();
    folder.isRefused = true;
    return folder;
  }
  for (const char* name : names) {
    if (!folder.isOpen()) break;
    folder = readOwnEntry(folder, name, O_RDONLY | O_DIRECTORY, consequence, NotRegularFiles::check);
  }
  return folder;
}

}  // namespace

FileDescriptor openOwnFolder(const Ref<NSString>& base, std::initializer_list<const char*> names,
                             MissingFolders missing) {
  if (missing == MissingFolders::make && base) {
    g_mkdir_with_parents(base->fileSystemRepresentation().c_str(), S_IRWXU);
  }
  FileDescriptor folder = FileDescriptor::open(base, O_RDONLY | O_DIRECTORY);
  for (const char* name : names) {
    if (!folder) break;
    folder = openOwnFolderAt(folder.get(), name, missing, OwnLinks::follow);
  }
  return folder;
}

FileDescriptor openOwnFolderAt(int parent, const char* name, MissingFolders missing, OwnLinks links) {
  // One that is there already is examined like one that is made now.
  if (missing == MissingFolders::make) mkdirat(parent, name, S_IRWXU);
  // Each step starts from the folder checked before it, so that none can be swapped on the way; once
  // all of them are private, none can be swapped later either.
  const uid_t user = geteuid();
  bool isLink = false;
  FileDescriptor folder(
      links == OwnLinks::follow
          ? openWithLinkOf(parent, name, kFolderFlags, user, Rule::write, isLink)
          : static_cast<int>(TEMP_FAILURE_RETRY(openat(parent, name, kFolderFlags | O_NOFOLLOW))));
  struct stat status{};
  if (!folder || fstat(folder.get(), &status) != 0) return {};
  if (status.st_uid != user) {
    errno = EPERM;
    return {};
  }
  if ((status.st_mode & ACCESSPERMS) != S_IRWXU && fchmod(folder.get(), S_IRWXU) != 0) return {};
  return folder;
}

OwnReading readOwnFolder(const Ref<NSString>& base, std::initializer_list<const char*> names,
                         const char* consequence, std::shared_ptr<GroupVerdicts> verdicts) {
  return walkToRead(base, names, consequence, std::move(verdicts));
}

OwnReading readOwnEntry(const OwnReading& folder, const char* name, int flags, const char* consequence,
                        NotRegularFiles notRegular) {
  OwnReading entry;
  entry.path = folder.path + '/' + name;
  entry.holderOwner = folder.status.st_uid;
  bool isLink = false;
  entry.descriptor = FileDescriptor(
      openWithLinkOf(folder.descriptor.get(), name, flags, folder.status.st_uid, Rule::read, isLink));
  // What is passed over is never read, so that nothing in it could mislead.
  const bool passesOver = notRegular == NotRegularFiles::passOver;
  std::string reason;
  if (!entry.descriptor) {
    const int failure = errno;
    if (failure == ENOENT) return entry;
    // A socket cannot be opened at all, nor root's folder by the user; such are examined where they
    // stand. Anything else in the library's own folders that cannot be opened, whoever's it is,
    // might have held what takes trust away, and is refused.
    if (failure != EPERM && passesOver && isStandingNotRegularFile(folder, name)) return entry;
    reason = failure == EPERM ? "it is a link of another user"
                              : std::string("it cannot be opened (") + g_strerror(failure) + ')';
  } else if (fstat(entry.descriptor.get(), &entry.status) != 0) {
    reason = std::string("it cannot be examined (") + g_strerror(errno) + ')';
  } else if (passesOver && !S_ISREG(entry.status.st_mode)) {
    // Examined from the very descriptor that was opened, so that no swap can slip a file past.
    entry.descriptor = FileDescriptor();
    return entry;
  } else if (const char* refusal =
                 refusalOf(entry.status, folder.status.st_uid,
                           !isLink && (folder.status.st_mode & kEnterableByOthers) == 0, folder.verdicts)) {
    reason = refusal;
  } else {
    entry.verdicts = folder.verdicts;  // What it holds belongs to the same reading.
    return entry;
  }
  logRefusal(statusAt(folder.descriptor.get(), name), entry.path, reason, consequence);
  entry.descriptor = FileDescriptor();
  entry.isRefused = true;
  return entry;
}

std::optional<std::string> readOwnFile(const OwnReading& file) try {
  // One more than the size, so that the end shows at once unless the file has grown.
  std::string content(static_cast<std::size_t>(std::max<off_t>(file.status.st_size, 0)) + 1, '\0');
  std::size_t length = 0;
  for (;;) {
    const auto count = file.descriptor.read(content.data() + length, content.size() - length);
    if (!count) return std::nullopt;
    length += *count;
    if (length < content.size()) break;
    content.resize(content.size() * 2);
  }
  content.resize(length);
  return content;
} catch (const std::bad_alloc&) {
  return std::nullopt;  // Too large for memory, which is a failure to read, not the host's end.
}

std::vector<std::string> namesInFolder(const OwnReading& folder) {
  std::vector<std::string> names;
  // A descriptor of its own, as the listing takes it over and moves through it.
  FileDescriptor listed(
      static_cast<int>(TEMP_FAILURE_RETRY(openat(folder.descriptor.get(), ".", kFolderFlags))));
  const ClosingCHandle<DIR, closedir> listing(listed ? fdopendir(listed.get()) : nullptr);
  if (!listing) return names;
  listed.release();
  while (const dirent* entry = readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

KeptOwnFolder::KeptOwnFolder(Ref<NSString> base, std::vector<const char*> names, const char* consequence)
    : _base(std::move(base)), _names(std::move(names)), _consequence(consequence) {}

OwnReading KeptOwnFolder::readEntry(const char* name, int flags) {
  const std::lock_guard lock(_mutex);
  // Each reading judges the groups afresh, as users change.
  _folder.verdicts.reset();
  if (!_folder.isOpen() || !isStillInPlace())
    _folder = walkToRead(_base, _names, _consequence, _folder.verdicts);
  if (_folder.isOpen()) return readOwnEntry(_folder, name, flags, _consequence);
  OwnReading absent;
  absent.path = _folder.path;
  absent.isRefused = _folder.isRefused;
  return absent;
}

/// The path still leads to the folder that is open, which still passes: what is read through it is
/// then what reading the path would find. The descriptor is examined as well as the path, as a host
/// may have closed it and opened something else under its number; a number that no longer stands
/// for the folder is forgotten without being closed, since it may be the host's by now.
bool KeptOwnFolder::isStillInPlace() {
  if (!keepIfStillTheFile(_folder.descriptor, _folder.status)) return false;
  struct stat atPath{};
  if (stat(_folder.path.c_str(), &atPath) != 0 || atPath.st_dev != _folder.status.st_dev ||
      atPath.st_ino != _folder.status.st_ino || !S_ISDIR(atPath.st_mode)) {
    return false;
  }
  _folder.status = atPath;  // Its mode decides for the files in it.
  return refusalOf(atPath, _folder.holderOwner, false, _folder.verdicts) == nullptr;
}

}  // namespace zv
