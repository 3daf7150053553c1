#include "ZVFoundation/Platform/Files/Private/GroupVerdicts.h"

#include <fcntl.h>
#include <glib.h>
#include <grp.h>
#include <pthread.h>
#include <pwd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ZVFoundation/Platform/Files/FileDescriptor.h"
#include "ZVFoundation/Platform/Files/Private/OwnFolders.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Scheduling/Private/CancellableMutex.h"
#include "ZVFoundation/Platform/Scheduling/Private/CancellationHeldOff.h"

namespace zv {
namespace {

/// Where the C library's own source of users, `files`, reads them, and what says which sources it asks.
constexpr const char* kUsersFile = "/etc/passwd";
constexpr const char* kNameServiceSettings = "/etc/nsswitch.conf";

/// All that the open `file` holds, read as the library reads its own files; nothing when it cannot
/// be read, or does not fit in memory.
std::optional<std::string> contentOf(FileDescriptor file) {
  OwnReading reading;
  reading.descriptor = std::move(file);
  if (fstat(reading.descriptor.get(), &reading.status) != 0) return std::nullopt;
  return readOwnFile(reading);
}

/// Calls `lookUp` with a buffer, for one of the reentrant calls of the user and group databases,
/// and again with a larger one while the entry does not fit; what the last call gave, which is
/// `ERANGE` for an entry beyond the most that is given.
template <class LookUp>
int withRoomFor(std::vector<char>& buffer, const LookUp& lookUp) {
  constexpr std::size_t kFirstBytes = 1024;
  // A group of a great many members still fits; one beyond this is taken as unknown.
  constexpr std::size_t kMostBytes = std::size_t{1} << 22;
  buffer.resize(std::max(buffer.size(), kFirstBytes));
  for (;;) {
    const int error = lookUp(buffer.data(), buffer.size());
    if (error != ERANGE || buffer.size() >= kMostBytes) return error;
    buffer.resize(buffer.size() * 2);
  }
}

/// Fills `entry` by one of the reentrant look-ups by number; false when there is no such entry, or
/// it cannot be looked up.
template <class Entry, class Id>
bool lookUp(int (*lookUpById)(Id, Entry*, char*, std::size_t, Entry**), Id id, Entry& entry,
            std::vector<char>& buffer) {
  Entry* found = nullptr;
  const int error = withRoomFor(
      buffer, [&](char* bytes, std::size_t size) { return lookUpById(id, &entry, bytes, size, &found); });
  return error == 0 && found != nullptr;
}

/// Whether every user that `next` gives (one of the reentrant walks of the user database) whose
/// primary group is `group` is `owner`, each of whom is counted in `members`. It stops at the first
/// who is not. False when the walk fails, as it may have missed one.
template <class Next>
bool areUsersOfGroupTheOwner(gid_t group, uid_t owner, int& members, const Next& next) {
  std::vector<char> buffer;
  for (;;) {
    passwd user{};
    passwd* found = nullptr;
    // An entry that did not fit is read again into the larger buffer.
    const int error =
        withRoomFor(buffer, [&](char* bytes, std::size_t size) { return next(&user, bytes, size, &found); });
    if (found == nullptr) return error == ENOENT;  // The end of the users, or a failure.
    if (user.pw_gid != group) continue;
    ++members;
    if (user.pw_uid != owner) return false;
  }
}

/// Whether `field` is a plain number of a group other than `group`, as the C library reads it. Any
/// other form (empty, signed, spaced, or too long to be read without doubt) is left to its parser.
bool namesAnotherGroup(std::string_view field, gid_t group) {
  // Below 2^32, so that no reading can wrap round to `group`.
  constexpr std::size_t kMostPlainDigits = 9;
  constexpr unsigned kBase = 10;
  if (field.empty() || field.size() > kMostPlainDigits) return false;
  gid_t number = 0;
  for (const char digit : field) {
    if (digit < '0' || digit > '9') return false;
    number = number * kBase + static_cast<gid_t>(digit - '0');
  }
  return number != group;
}

/// The lines of the file of users that may hold a user whose primary group is `group`: all but
/// those whose fourth field is a plain number of another group. So they are never fewer than the
/// C library's parser would take, which then reads them and decides, as it would for the whole file;
/// and the parser, which costs far more than this look, reads only a few.
std::string linesThatMayBeOfGroup(std::string_view users, gid_t group) {
  constexpr int kFieldsBeforeGroup = 3;
  std::string lines;
  while (!users.empty()) {
    const std::size_t end = users.find('\n');
    const std::string_view line = users.substr(0, end);
    users.remove_prefix(end == std::string_view::npos ? users.size() : end + 1);
    std::size_t start = 0;
    for (int field = 0; field < kFieldsBeforeGroup && start != std::string_view::npos; ++field) {
      start = line.find(':', start);
      if (start != std::string_view::npos) ++start;
    }
    // A NUL would end the line early for the parser.
    if (start != std::string_view::npos && line.find('\0') == std::string_view::npos &&
        namesAnotherGroup(line.substr(start, line.find(':', start) - start), group)) {
      continue;
    }
    lines.append(line).push_back('\n');
  }
  return lines;
}

/// `areUsersOfGroupTheOwner` for the users of the file of users, read through a stream of the
/// library's own. A file that is not there lists none.
bool areUsersOfTheFileTheOwner(gid_t group, uid_t owner, int& members) {
  FileDescriptor file = FileDescriptor::open(kUsersFile, O_RDONLY);
  if (!file) return errno == ENOENT;
  const std::optional<std::string> users = contentOf(std::move(file));
  if (!users) return false;
  std::string lines = linesThatMayBeOfGroup(*users, group);
  if (lines.empty()) return true;
  const CHandle<FILE, std::fclose> stream(fmemopen(lines.data(), lines.size(), "r"));
  if (!stream) return false;
  return areUsersOfGroupTheOwner(group, owner, members,
                                 [&](passwd* user, char* bytes, std::size_t size, passwd** found) {
                                   return fgetpwent_r(stream.get(), user, bytes, size, found);
                                 });
}

bool isBlank(char character) { return character == ' ' || character == '\t' || character == '\r'; }

std::string_view withoutBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

/// Whether a line of sources of the name service names one other than `files`; what stands in
/// brackets says what to do after a source, and names none.
bool namesSourceBeyondTheFile(std::string_view sources) {
  bool isInAction = false;
  for (std::size_t at = 0; at < sources.size();) {
    const char character = sources[at];
    if (isBlank(character) || isInAction || character == '[') {
      isInAction = character == '[' || (isInAction && character != ']');
      ++at;
      continue;
    }
    const std::size_t start = at;
    while (at < sources.size() && !isBlank(sources[at]) && sources[at] != '[') ++at;
    if (sources.substr(start, at - start) != "files") return true;
  }
  return false;
}

/// Whether the name service may list users that the file of users does not hold: when its settings
/// name another source for them, and when they cannot be read or name none, as its default is then
/// not certain.
bool mayListUsersBeyondTheFile() {
  FileDescriptor file = FileDescriptor::open(kNameServiceSettings, O_RDONLY);
  const std::optional<std::string> settings = file ? contentOf(std::move(file)) : std::nullopt;
  if (!settings) return true;
  bool isNamed = false;
  for (std::string_view rest = *settings; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    line = line.substr(0, line.find('#'));
    const std::size_t colon = line.find(':');
    const std::string_view database = withoutBlanks(line.substr(0, colon));
    if (colon == std::string_view::npos || database.size() != std::strlen("passwd") ||
        g_ascii_strncasecmp(database.data(), "passwd", database.size()) != 0) {
      continue;
    }
    isNamed = true;
    if (namesSourceBeyondTheFile(line.substr(colon + 1))) return true;
  }
  return !isNamed;
}

/// `areUsersOfGroupTheOwner` for every user that the name service lists, from the top.
bool areListedUsersOfGroupTheOwner(gid_t group, uid_t owner, int& members) {
  // Ended however the walk is left, so that the next starts afresh.
  struct Walk {
    Walk() { setpwent(); }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk() { endpwent(); }
  } const walk;
  return areUsersOfGroupTheOwner(group, owner, members, getpwent_r);
}

/// Whether every user whose primary group is `group` is `owner`; each one found is counted in
/// `members`. The file of users is read first, as it is where users are usually kept, and as no
/// other walk can hide one of it. The C library keeps one place in the user database for the whole
/// process, so the library's own walks take turns. A walk may ask a directory service for every
/// user, so a thread that is cancelled while it waits for its turn ends at once.
bool isPrimaryGroupOfOwnerAlone(gid_t group, uid_t owner, int& members) {
  static Immortal<CancellableMutex> walking;
  const std::lock_guard lock(*walking);
  const CancellationHeldOff heldOff;
  if (!areUsersOfTheFileTheOwner(group, owner, members)) return false;
  return !mayListUsersBeyondTheFile() || areListedUsersOfGroupTheOwner(group, owner, members);
}

bool isGroupOfOwnerAloneNow(gid_t groupId, uid_t ownerId) {
  passwd owner{};
  group itsGroup{};
  std::vector<char> ownerBuffer;
  std::vector<char> groupBuffer;
  if (!lookUp(getpwuid_r, ownerId, owner, ownerBuffer) ||
      !lookUp(getgrgid_r, groupId, itsGroup, groupBuffer)) {
    return false;
  }
  // A list that names more than one, even the owner twice, is refused, as the rule for the user's
  // SSH folder refuses it: a group of the owner's own names the owner once at most.
  const char* const* names = itsGroup.gr_mem;
  int members = 0;
  if (names && names[0]) {
    if (names[1] || std::strcmp(names[0], owner.pw_name) != 0) return false;
    members = 1;
  }
  return isPrimaryGroupOfOwnerAlone(groupId, ownerId, members) && members > 0;
}

}  // namespace

bool GroupVerdicts::isGroupOfOwnerAlone(const struct stat& status) {
  const std::pair key(status.st_gid, status.st_uid);
  if (const auto known = _verdicts.find(key); known != _verdicts.end()) return known->second;
  const bool verdict = isGroupOfOwnerAloneNow(status.st_gid, status.st_uid);
  // A cancellation that came during a walk acts here, where no destructor is running.
  pthread_testcancel();
  _verdicts.emplace(key, verdict);
  return verdict;
}

}  // namespace zv
