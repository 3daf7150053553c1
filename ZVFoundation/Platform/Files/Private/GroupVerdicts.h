#pragma once

#include <sys/stat.h>

#include <map>
#include <utility>

namespace zv {

/// Whether the group of what a reading of the library's folders examines is its owner's alone, for
/// one reading: of a folder and all that it holds. A group's members are every user whose primary
/// group it is, and every name in its list; it is its owner's alone when it has at least one member,
/// every member is the owner, and its list names one at most. A group of no member serves programs
/// that run with it, and so may write where no user of it could; a look-up or a walk that fails may
/// have missed a member. Both count as shared.
///
/// Finding the users of a primary group takes a walk of every user, which may ask a directory
/// service for all of them; so each (group, owner) is looked up and walked once for the whole
/// reading. Nothing is kept from one reading to the next, as users change: each makes its own. One
/// thread at a time.
///
/// The users of the file of users are read through a stream of the library's own, which no other
/// walk can move. Those of the name service's other sources come through the C library's one place
/// in the user database for the whole process: a host that walks the database at the same moment
/// may move it, and so hide a user of another source (a directory, systemd's), and nothing more.
///
/// The walks run with cancellation held off, as the C library holds a lock of its own across them
/// that a thread ended there would keep for good; the wait for another walk's turn may be cancelled.
/// A cancellation that came meanwhile acts as `isGroupOfOwnerAlone` returns from a walk.
class GroupVerdicts {
 public:
  /// For the group and the owner of what `status` describes.
  bool isGroupOfOwnerAlone(const struct stat& status);

 private:
  std::map<std::pair<gid_t, uid_t>, bool> _verdicts;
};

}  // namespace zv
