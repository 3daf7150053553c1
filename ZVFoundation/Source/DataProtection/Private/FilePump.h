#pragma once

#include <memory>

#include "ZVFoundation/Platform/Files/NSFileHandle.h"
#include "ZVFoundation/Platform/Objects/NSError.h"
#include "ZVFoundation/Source/DataProtection/Private/ZlibStream.h"

namespace zv {

/// Feeds a zlib stream from one file and drains it into another, a chunk at a time. A step that
/// fails fills the error and gives false.
class FilePump {
 public:
  FilePump(z_stream& stream, Ref<NSError>* error);

  bool open(const Ref<NSString>& inputPath, const Ref<NSString>& outputPath);
  /// Fails for a zlib status that ends the run.
  bool check(int status);

  /// Points the stream at the next chunk, which is empty at the end of the input.
  bool readChunk();
  /// Runs `codec` until it has used up the chunk, and writes what it puts out.
  bool processChunk(int (*codec)(z_stream*, int flush), int flush);
  /// Brings the output to the disk.
  bool commit();

  /// False for pipes, devices, and the kernel's own files, which claim to be empty.
  bool knowsInputLength() const { return _knowsInputLength; }
  /// Of the chunk that has just been read.
  bool isLastChunk() const;
  bool hasStreamEnded() const { return _hasStreamEnded; }

 private:
  z_stream& _stream;
  Ref<NSError>* const _error;
  const std::unique_ptr<Bytef[]> _chunk;
  const std::unique_ptr<Bytef[]> _block;
  Ref<NSFileHandle> _input;
  FileDescriptor _output;
  bool _knowsInputLength = false;
  bool _hasStreamEnded = false;
};

}  // namespace zv
