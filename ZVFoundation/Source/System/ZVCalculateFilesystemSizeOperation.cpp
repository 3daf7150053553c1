#include "ZVFoundation/Source/System/ZVCalculateFilesystemSizeOperation.h"

#include "ZVFoundation/Platform/Files/Private/DirectoryWalk.h"
#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Objects/NSLog.h"

namespace zv {
namespace {

bool isCancelled(const Ref<NSOperation>& operation) { return operation && operation->isCancelled(); }

NSUInteger sizeOfFile(const NSFileManager& fileManager, const Ref<NSString>& path) {
  const auto attributes = fileManager.attributesOfItemAtPath(path);
  return attributes ? attributes->objectForKey<NSNumber>(NSFileSize)->unsignedIntegerValue() : 0;
}

NSUInteger sizeOfFolder(const Ref<NSString>& path, const Ref<NSOperation>& operation) {
  NSUInteger total = 0;
  walkDirectory(path, [&](const WalkedItem& item) {
    if (item.isFile) total += item.size;
    return !isCancelled(operation);
  });
  return total;
}

}  // namespace

NSUInteger ZVCFSOCRecursivelyCalculateSize(const NSFileManager& fileManager, const Ref<NSString>& path,
                                           const Ref<NSOperation>& operation) {
  bool isDirectory = false;
  if (!fileManager.fileExistsAtPath(path, &isDirectory)) return 0;
  const NSUInteger size = isDirectory ? sizeOfFolder(path, operation) : sizeOfFile(fileManager, path);
  return isCancelled(operation) ? 0 : size;
}

ZVCalculateFilesystemSizeOperation::ZVCalculateFilesystemSizeOperation(Ref<NSURL> url)
    : _url(std::move(url)) {
  NSAssert(_url && _url->isFileURL(),
           "ZVCalculateFilesystemSizeOperation requires a file: URL in order to function");
}

void ZVCalculateFilesystemSizeOperation::main() {
  try {
    _filesystemSize = ZVCFSOCRecursivelyCalculateSize(NSFileManager(), _url->path(), this);
  } catch (const NSException& exception) {
    NSLog("%@", exception);
  }
}

}  // namespace zv
