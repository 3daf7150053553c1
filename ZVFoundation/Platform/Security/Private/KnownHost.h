#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "ZVFoundation/Platform/Files/FileDescriptor.h"

namespace zv {

/// What is known of the keys of one SSH server.
///
/// The user's "~/.ssh/known_hosts" and the system's list decide where they name the server, and are
/// never written. Any other server is held to the key that it showed first, which is remembered in
/// "ZVFoundation/known_hosts" under the XDG data folder. That list is written under the rule of
/// `openOwnFolder` and read under that of `readOwnFolder`; while it, or the library's folder that
/// holds it, cannot be opened or read, whoever's they are, no key is taken for a server that it
/// would decide.
class KnownHost {
 public:
  static constexpr int kDefaultPort = 22;

  KnownHost(const std::string& host, int port);
  KnownHost(const KnownHost&) = delete;
  KnownHost& operator=(const KnownHost&) = delete;
  /// Closes the file of expected keys only while its number still stands for it: a host may have
  /// closed it meanwhile, and opened one of its own under the number.
  ~KnownHost();

  /// Takes the key as the server sent it. False for a changed or a revoked key.
  bool acceptKey(std::string_view key) const;

  /// The path of a known-hosts file with nothing but this server's keys, from which an SSH library
  /// learns what type of key to ask for. Valid while this object lives.
  std::string pathOfExpectedKeys() const;

 private:
  std::string _name;
  FileDescriptor _expectedKeys;
  struct stat _expectedKeysStatus{};
};

}  // namespace zv
