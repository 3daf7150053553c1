#pragma once

#include <sys/stat.h>

#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ZVFoundation/Platform/Files/FileDescriptor.h"

namespace zv {

class GroupVerdicts;

/// \file
/// The library's own folders (`ZVFoundation` in an XDG folder, and the folders in it) are written
/// under one rule and read under another. Writing takes only what is the user's and closed to
/// everyone else, so that nothing that the user keeps there can reach another user. Reading refuses
/// only what someone other than the folder's owner could have put there or changed, so that it
/// still reads a folder that it may not write.

/// Whether `openOwnFolder` makes the folders that are missing.
enum class MissingFolders { make, fail };

/// Whether a link that stands in the place of a folder is followed when the user made it.
enum class OwnLinks { follow, refuse };

/// Whether what `readOwnEntry` opens that is not a regular file is checked like a file, or passed
/// over as missing, unread and unchecked.
enum class NotRegularFiles { check, passOver };

/// Opens, to write in them, the folders `names`, each inside the one before, within `base`. Each
/// of them is taken only when it is the user's and closed to everyone else (mode 0700, which is set
/// when the folder is the user's); a link stands for one when the user made it and the folder that
/// it leads to passes the same check. Were it otherwise, another user who may write in `base` could
/// plant a folder of theirs on the way, or swap one later, and read or change what is kept there.
/// `base` and the folders that lead to it are taken as given. Invalid otherwise, with the reason in
/// `errno`: `ENOENT` when a folder is missing and `missing` is `fail`.
FileDescriptor openOwnFolder(const Ref<NSString>& base, std::initializer_list<const char*> names,
                             MissingFolders missing = MissingFolders::make);

/// Opens the folder `name` inside the open folder `parent`, or the current one for `AT_FDCWD`, under
/// the same rule; a link in its place is refused when `links` says so.
FileDescriptor openOwnFolderAt(int parent, const char* name, MissingFolders missing, OwnLinks links);

/// One of the library's own folders, or a file in one, opened to be read; or why it was not. Neither
/// open nor refused is missing.
struct OwnReading {
  FileDescriptor descriptor;
  /// Of what is open.
  struct stat status{};
  std::string path;
  /// The owner of the folder that holds it, who could have put anything there.
  uid_t holderOwner = 0;
  /// There, but not to be read.
  bool isRefused = false;
  /// What the reading found of the groups, which the entries read in it share (see `GroupVerdicts`);
  /// made when the first group is judged, by a reading that takes the folder as `const`.
  mutable std::shared_ptr<GroupVerdicts> verdicts;

  bool isOpen() const { return static_cast<bool>(descriptor); }
};

/// Opens, to read them, the folders `names`, each inside the one before, within `base`. Reading
/// makes nothing and changes no mode. It refuses only what someone else could have put there or
/// changed: a folder that others may write, or a group that is not its owner's alone (one whose
/// members, every user whose primary group it is and every name in its list, are at least one, and
/// all the owner); and a link or a folder that neither the user, nor root, nor the owner of the
/// folder above made. So it reads the user's own links, a folder on a read-only mount, of mode 0755
/// or made under `umask 002` with a group of the user's own, what root copied there, and the
/// folders of the user whose home a process run as root was given. Only `base` may be missing when
/// it cannot be opened: when it, or a folder above it, cannot be opened for want of permission
/// (`EACCES`) or is no folder (`ENOTDIR`), and the deepest step of its path that can be examined is
/// someone else's, as nothing that the process cannot see can have been planted for it (a process
/// that is not root, given root's home). Otherwise, and for `names` and all that they hold, what
/// cannot be opened is refused, whoever's it is, as it might have held what takes trust away. A
/// refusal is logged once for each thing refused, naming it, the reason, and `consequence`: what the
/// caller gives instead, which must never trust more; what is taken as missing is logged once too.
/// Once open, `base` and each folder above it pass the same rule, up to the home that `HOME` names,
/// the home included, or up to `/` where `base` is not in it; were one of them another's to write,
/// they could swap the folder below it for one of theirs. There the owner of the folder above is not
/// taken as the user is, a folder that others may write passes when it is sticky (as `/tmp`), and
/// for a process run as root the owner of the home counts as the user, as after `sudo -E`. They are the
/// folders found above the opened `base` itself, wherever a link led to it; when one fails, or
/// cannot be opened, the reading is refused, and the log names that folder.
/// The groups are judged by `verdicts`, which readings that are one for their caller may share, or
/// by verdicts of the reading's own.
OwnReading readOwnFolder(const Ref<NSString>& base, std::initializer_list<const char*> names,
                         const char* consequence, std::shared_ptr<GroupVerdicts> verdicts = nullptr);

/// Opens the entry `name` of an open `folder`, with the flags of `open(2)`, under the same rule:
/// what cannot be opened is refused, unless it is not there. A file that others may write is
/// refused too, unless the folder that holds it keeps them out. With `passOver`, what is not a
/// regular file is missing, whoever's it is: as it was opened, or, where it cannot be opened (a
/// socket, a folder that the user may not open), as it stands, through a link of one that the rule
/// takes. A regular file is checked from the very descriptor that is returned; `flags` should then
/// hold `O_NONBLOCK`, so that opening a pipe cannot wait.
OwnReading readOwnEntry(const OwnReading& folder, const char* name, int flags, const char* consequence,
                        NotRegularFiles notRegular = NotRegularFiles::check);

/// All that a file opened by `readOwnEntry` holds; nothing when a read fails, or it does not fit in
/// memory.
std::optional<std::string> readOwnFile(const OwnReading& file);

/// The names of what an open folder holds, "." and ".." left out; empty when it cannot be listed.
std::vector<std::string> namesInFolder(const OwnReading& folder);

/// A folder read as by `readOwnFolder`, and kept open, so that a reading in it costs a `stat` of the
/// folder's path and an `fstat` of the folder more than the read itself, instead of a walk. The
/// folder is walked again whenever its path leads elsewhere, it no longer passes, or its number no
/// longer stands for it (a host closed it), in which case the number is left open. Any thread may
/// call.
class KeptOwnFolder {
 public:
  KeptOwnFolder(Ref<NSString> base, std::vector<const char*> names, const char* consequence);

  /// `readOwnEntry` in the folder; refused or missing as the folder is, when it is not open.
  OwnReading readEntry(const char* name, int flags);

 private:
  bool isStillInPlace();

  const Ref<NSString> _base;
  const std::vector<const char*> _names;
  const char* const _consequence;
  std::mutex _mutex;
  OwnReading _folder;
};

}  // namespace zv
