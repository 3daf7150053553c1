#pragma once

#include <string_view>

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

class FileDescriptor;
class NSData;
class NSError;

/// Reads an open file to its end. Nil, with a POSIX error, when a read fails, and `ENOMEM` when the
/// content does not fit in memory.
Ref<NSData> readWholeFile(const FileDescriptor& file, Ref<NSError>* error = nullptr);
/// The same, but stops after `limit` bytes. Memory grows with what is read, not with the limit. A
/// limit of a page or less costs a read and nothing more: no question to the file first.
Ref<NSData> readFileUpTo(const FileDescriptor& file, NSUInteger limit, Ref<NSError>* error = nullptr);

/// The content of a regular file, links followed. Nil when it cannot be read, and for anything
/// else in its place: a device may never end, and a pipe may never start. Never waits for a writer.
Ref<NSData> readRegularFile(const Ref<NSString>& path);

/// Both give false, and leave the reason in `errno`, when the file cannot be written.
bool writeWholeFile(const Ref<NSString>& path, std::string_view bytes);

/// Writes a temporary file beside `path`, syncs it and renames it. A file that is replaced passes
/// its permissions on.
bool replaceFileAtomically(const Ref<NSString>& path, std::string_view bytes);

}  // namespace zv
