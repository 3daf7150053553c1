/*
 * Gives a thread its own mount namespace and binds files or folders into it for the life of an
 * object; the namespace has to come first, or the mounts would show elsewhere.
 */
#include "Tests/Support/PrivateMounts.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace zv::test {

std::string enterOwnMounts() {
  if (geteuid() != 0) return "Only root can mount a folder, or take the place of another user";
  // The new namespace starts with copies of the old mounts. Where those are shared, new mounts
  // would spread back, so all of them are made private.
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return "This machine allows no mount namespace";
  }
  return {};
}

BindMount::BindMount(const std::filesystem::path& what, std::filesystem::path place, bool isWritable)
    : _place(std::move(place)) {
  if (mount(what.c_str(), _place.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    throw std::system_error(errno, std::generic_category(),
                            "mounting " + what.native() + " at " + _place.native());
  }
  // The kernel ignores the read-only flag on the first bind, so it takes a remount.
  if (!isWritable &&
      mount(nullptr, _place.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    // Kept, as unmounting may change errno. The destructor does not run after a throw here, so the
    // mount is undone by hand.
    const int reason = errno;
    umount2(_place.c_str(), MNT_DETACH);
    throw std::system_error(reason, std::generic_category(), "making " + _place.native() + " read-only");
  }
}

BindMount::~BindMount() { umount2(_place.c_str(), MNT_DETACH); }

}  // namespace zv::test
