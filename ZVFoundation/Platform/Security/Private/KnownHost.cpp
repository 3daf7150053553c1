#include "ZVFoundation/Platform/Security/Private/KnownHost.h"

#include <fcntl.h>
#include <glib.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>
#include <sys/file.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "ZVFoundation/Platform/Files/Private/KeptDescriptor.h"
#include "ZVFoundation/Platform/Files/Private/OwnFolders.h"
#include "ZVFoundation/Platform/Files/UserFolders.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Objects/NSLog.h"

namespace zv {
namespace {

struct Entry {
  std::string type;
  /// In base 64.
  std::string key;
  bool isRevoked = false;
};

using Entries = std::vector<Entry>;

std::string toBase64(std::string_view bytes) {
  return CHandle<gchar, g_free>(g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()))
      .get();
}

std::string lowercased(std::string text) {
  std::ranges::transform(text, text.begin(), g_ascii_tolower);
  return text;
}

/// `hashed` is "salt|digest", both in base 64.
bool isHashOf(const std::string& hashed, const std::string& name) {
  const auto bar = hashed.find('|');
  if (bar == std::string::npos) return false;

  gsize saltLength = 0;
  const CHandle<guchar, g_free> salt(g_base64_decode(hashed.substr(0, bar).c_str(), &saltLength));
  std::array<unsigned char, SHA_DIGEST_LENGTH> digest{};
  HMAC(EVP_sha1(), salt.get(), static_cast<int>(saltLength),
       reinterpret_cast<const unsigned char*>(name.data()), name.size(), digest.data(), nullptr);
  return hashed.substr(bar + 1) == toBase64({reinterpret_cast<const char*>(digest.data()), digest.size()});
}

/// `hosts` is one hashed name, or a list of patterns of which those after "!" are exceptions.
bool listsHost(const std::string& hosts, const std::string& name) {
  constexpr std::string_view kHashMark = "|1|";
  if (hosts.starts_with(kHashMark)) return isHashOf(hosts.substr(kHashMark.size()), name);

  bool isListed = false;
  std::istringstream patterns(lowercased(hosts));
  for (std::string pattern; std::getline(patterns, pattern, ',');) {
    const bool isException = pattern.starts_with('!');
    if (!g_pattern_match_simple(pattern.c_str() + (isException ? 1 : 0), name.c_str())) continue;
    if (isException) return false;
    isListed = true;
  }
  return isListed;
}

void readEntries(std::istream& list, const std::string& name, Entries& entries) {
  for (std::string line; std::getline(list, line);) {
    std::istringstream words(line);
    std::string hosts;
    Entry entry;
    words >> hosts;
    entry.isRevoked = hosts == "@revoked";
    if (entry.isRevoked) words >> hosts;
    if (hosts.starts_with('#') || hosts.starts_with('@')) continue;
    if (words >> entry.type >> entry.key && listsHost(hosts, name)) entries.push_back(std::move(entry));
  }
}

bool namesKey(const Entries& entries) {
  return std::ranges::any_of(entries, [](const Entry& entry) { return !entry.isRevoked; });
}

constexpr const char* kListName = "known_hosts";

Ref<NSString> ownList() {
  return userDataDirectory()
      ->stringByAppendingPathComponent("ZVFoundation")
      ->stringByAppendingPathComponent(kListName);
}

void readEntries(const Ref<NSString>& path, const std::string& name, Entries& entries) {
  std::ifstream list(path->fileSystemRepresentation());
  readEntries(list, name, entries);
}

/// What the list says of the server, or nothing when it had to be read and could not be, or may not
/// be (see `readOwnFolder`): a key that another user could have put there might be theirs.
std::optional<Entries> entriesForHost(const std::string& name) {
  Entries entries;
  readEntries(NSHomeDirectory()->stringByAppendingPathComponent(".ssh/known_hosts"), name, entries);
  readEntries("/etc/ssh/ssh_known_hosts", name, entries);
  if (namesKey(entries)) return entries;

  constexpr const char* kConsequence = "no key of a server that it could name is accepted";
  const OwnReading folder = readOwnFolder(userDataDirectory(), {"ZVFoundation"}, kConsequence);
  const OwnReading list =
      folder.isOpen() ? readOwnEntry(folder, kListName, O_RDONLY | O_NONBLOCK, kConsequence) : OwnReading();
  if (folder.isRefused || list.isRefused) return std::nullopt;
  if (!list.isOpen()) return entries;
  std::optional<std::string> content = S_ISREG(list.status.st_mode) ? readOwnFile(list) : std::nullopt;
  if (!content) {
    NSLog("%s cannot be read; %s", list.path, kConsequence);
    return std::nullopt;
  }
  std::istringstream lines(std::move(*content));
  readEntries(lines, name, entries);
  return entries;
}

/// Locked, so that of two first connections the later is held to the key that the earlier saw.
FileDescriptor openOwnListLocked() {
  const FileDescriptor folder = openOwnFolder(userDataDirectory(), {"ZVFoundation"});
  if (!folder) return {};
  FileDescriptor list(static_cast<int>(
      TEMP_FAILURE_RETRY(openat(folder.get(), kListName, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600))));
  if (list) flock(list.get(), LOCK_EX);
  return list;
}

/// A key begins with the name of its type, after that name's length in four bytes. Empty when what
/// stands there could not be written to a list.
std::string typeOfKey(std::string_view key) {
  constexpr std::size_t kLengthSize = 4;
  if (key.size() < kLengthSize) return {};
  const auto type = key.substr(kLengthSize, static_cast<unsigned char>(key[kLengthSize - 1]));
  return std::ranges::all_of(type, [](char c) { return g_ascii_isgraph(c); }) ? std::string(type) : "";
}

std::string lineForEntry(const std::string& name, const Entry& entry) {
  return name + ' ' + entry.type + ' ' + entry.key + '\n';
}

/// A host of a URL may hold characters that would make it a pattern in a list.
bool isPlainName(const std::string& name) {
  return std::ranges::all_of(name, [](char c) {
    return g_ascii_isalnum(c) || std::string_view("-._:[]%").find(c) != std::string::npos;
  });
}

}  // namespace

KnownHost::KnownHost(const std::string& host, int port)
    : _expectedKeys(memfd_create("known_hosts", MFD_CLOEXEC)) {
  const auto name = port == kDefaultPort ? host : '[' + host + "]:" + std::to_string(port);
  _name = lowercased(name);
  for (const Entry& entry : entriesForHost(_name).value_or(Entries())) {
    if (!entry.isRevoked) _expectedKeys.write(lineForEntry(name, entry));
  }
  // What tells, when it is closed, whether the number is still its own.
  fstat(_expectedKeys.get(), &_expectedKeysStatus);
}

KnownHost::~KnownHost() { keepIfStillTheFile(_expectedKeys, _expectedKeysStatus); }

bool KnownHost::acceptKey(std::string_view key) const {
  const Entry shown{typeOfKey(key), toBase64(key)};
  if (shown.type.empty() || !isPlainName(_name)) return false;

  const auto list = openOwnListLocked();
  const auto known = entriesForHost(_name);
  if (!known) return false;
  const Entries& entries = *known;
  const auto isShown = [&](const Entry& entry) { return entry.key == shown.key; };
  if (std::ranges::any_of(entries, [&](const Entry& entry) { return entry.isRevoked && isShown(entry); })) {
    return false;
  }
  if (namesKey(entries)) return std::ranges::any_of(entries, isShown);

  if (!list.write(lineForEntry(_name, shown))) {
    NSLog("The key of %s could not be saved in %@", _name, ownList());
  }
  return true;
}

std::string KnownHost::pathOfExpectedKeys() const {
  return "/proc/self/fd/" + std::to_string(_expectedKeys.get());
}

}  // namespace zv
