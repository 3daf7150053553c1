#include "ZVFoundation/Source/Core/Files/NSFileManager+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Files/NSURL+ZVExtensions.h"

namespace zv {
namespace {

bool isFolder(const NSFileManager& files, const Ref<NSString>& path) {
  bool isDirectory = false;
  return files.fileExistsAtPath(path, &isDirectory) && isDirectory;
}

}  // namespace

Ref<NSDictionary> attributesOfItemAtPath(const NSFileManager& self, const Ref<NSString>& path,
                                         bool traverseLink, Ref<NSError>* error) {
  Ref<NSDictionary> own = self.attributesOfItemAtPath(path, error);
  if (!traverseLink || !own || own->objectForKey(NSFileType) != NSFileTypeSymbolicLink) return own;
  const Ref<NSString> destination = self.destinationOfSymbolicLinkAtPath(path, error);
  if (!destination) return own;
  if (destination->isAbsolutePath()) return self.attributesOfItemAtPath(destination, error);
  return self.attributesOfItemAtPath(
      path->stringByDeletingLastPathComponent()->stringByAppendingPathComponent(destination), error);
}

Ref<NSArray> contentsOfDirectoryAtURL(const NSFileManager& self, const Ref<NSURL>& url, Ref<NSError>* error) {
  return self.contentsOfDirectoryAtPath(url ? url->path() : nullptr, error);
}

Ref<NSMutableArray> fullPathDirectoryContentsAtPath(const NSFileManager& self, const Ref<NSString>& path,
                                                    Ref<NSError>* error) {
  const Ref<NSArray> names = path ? self.contentsOfDirectoryAtPath(path, error) : nullptr;
  if (!names) return nullptr;
  auto paths = NSMutableArray::array();
  for (const auto& name : names) paths->addObject(path->stringByAppendingPathComponent(cast<NSString>(name)));
  return paths;
}

NSUInteger directoryCountAtPath(const NSFileManager& self, const Ref<NSString>& path) {
  const Ref<NSArray> entries = fullPathDirectoryContentsAtPath(self, path);
  if (!entries) return NSNotFound;
  return static_cast<NSUInteger>(std::count_if(entries.begin(), entries.end(), [&](const auto& entry) {
    return isFolder(self, cast<NSString>(entry));
  }));
}

Ref<NSURL> URLForSystemFolderWithType(const NSFileManager& /*self*/, OSType type, std::int16_t domain,
                                      Ref<NSError>* error) {
  FSRef folder;
  const OSStatus status = FSFindFolder(domain, type, folder);
  if (status != noErr) return failWith(error, NSError::errorWithDomain(NSOSStatusErrorDomain, status));
  return fileURLWithFSRef(folder);
}

Ref<NSString> findSystemFolderType(const NSFileManager& self, OSType type, std::int32_t domain) {
  const Ref<NSURL> url = URLForSystemFolderWithType(self, type, static_cast<std::int16_t>(domain));
  return url ? url->path() : nullptr;
}

Ref<NSString> uniqueFilename(const NSFileManager& self, const Ref<NSString>& name,
                             const Ref<NSString>& folder) {
  if (!name || !self.fileExistsAtPath(folder)) return nullptr;
  const auto stem = name->lastPathComponent()->componentsSeparatedByString(".")->objectAtIndex(0);
  const Ref<NSString> extension = name->pathExtension();

  Ref<NSString> candidate = folder->stringByAppendingPathComponent(name);
  // A link that leads nowhere takes its name too: writing there would land somewhere else.
  for (NSUInteger counter = 1; self.attributesOfItemAtPath(candidate); ++counter) {
    candidate = folder->stringByAppendingPathComponent(
        extension->length() > 0 ? NSString::stringWithFormat("%@-%d.%@", stem, counter, extension)
                                : NSString::stringWithFormat("%@-%d", stem, counter));
  }
  return candidate->lastPathComponent();
}

bool ensureDirectoryPathExists(const NSFileManager& self, const Ref<NSString>& path) {
  return isFolder(self, path) || self.createDirectoryAtPath(path, true);
}

bool ensureFilePathExists(const NSFileManager& self, const Ref<NSString>& path) {
  if (!path) return false;
  const Ref<NSString> parent = path->stringByDeletingLastPathComponent();
  // A bare name lies in the working folder, which is there already.
  return self.fileExistsAtPath(path) || parent->length() == 0 || self.createDirectoryAtPath(parent, true);
}

}  // namespace zv
