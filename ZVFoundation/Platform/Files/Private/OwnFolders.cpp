#include "ZVFoundation/Platform/Files/Private/OwnFolders.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zv {

FileDescriptor openOwnFolder(const Ref<NSString>& base, std::initializer_list<const char*> names,
                             MissingFolders missing) {
  if (missing == MissingFolders::make && base) {
    g_mkdir_with_parents(base->fileSystemRepresentation().c_str(), S_IRWXU);
  }
  FileDescriptor folder = FileDescriptor::open(base, O_RDONLY | O_DIRECTORY);
  for (const char* name : names) {
    if (!folder) break;
    folder = openOwnFolderAt(folder.get(), name, missing);
  }
  return folder;
}

FileDescriptor openOwnFolderAt(int parent, const char* name, MissingFolders missing) {
  // One that is there already is examined like one that is made now.
  if (missing == MissingFolders::make) mkdirat(parent, name, S_IRWXU);
  // Each step starts from the folder checked before it, so that none can be swapped on the way; once
  // all of them are private, none can be swapped later either.
  FileDescriptor folder(static_cast<int>(
      TEMP_FAILURE_RETRY(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))));
  struct stat status{};
  if (!folder || fstat(folder.get(), &status) != 0) return {};
  if (status.st_uid != geteuid()) {
    errno = EPERM;
    return {};
  }
  if ((status.st_mode & ACCESSPERMS) != S_IRWXU && fchmod(folder.get(), S_IRWXU) != 0) return {};
  return folder;
}

}  // namespace zv
