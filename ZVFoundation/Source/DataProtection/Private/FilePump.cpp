/*
 * Moves data from an input file through a zlib codec to an output file, using two fixed buffers. A
 * run calls open, then readChunk, isLastChunk and processChunk in turn until the stream ends, then
 * commit. The caller's z_stream is the shared state: its counters tell how much was read, consumed
 * and produced.
 */
#include "ZVFoundation/Source/DataProtection/Private/FilePump.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "ZVFoundation/Source/DataProtection/NSFileHandle+ZVExtensions.h"

namespace zv {
namespace {

constexpr uInt kChunkSize = 256 * 1024;
constexpr mode_t kOutputMode = 0644;

// Device and inode identify a file, so links and different spellings of a path are seen through.
// An output that does not exist yet counts as different.
bool isFileAtPath(const struct stat& file, const Ref<NSString>& path) {
  struct stat other{};
  return stat(path->fileSystemRepresentation().c_str(), &other) == 0 && other.st_dev == file.st_dev &&
         other.st_ino == file.st_ino;
}

}  // namespace

FilePump::FilePump(z_stream& stream, Ref<NSError>* error)
    : _stream(stream),
      _error(error),
      _chunk(new(std::nothrow) Bytef[kChunkSize]),
      _block(new(std::nothrow) Bytef[kChunkSize]) {}

bool FilePump::open(const Ref<NSString>& inputPath, const Ref<NSString>& outputPath) {
  // The constructor cannot report a failed allocation, so it is reported here, before any file is
  // opened.
  if (!_chunk || !_block) return check(Z_MEM_ERROR);
  _input = NSFileHandle::fileHandleForReadingAtPath(inputPath);
  if (_input) {
    struct stat status{};
    if (fstat(_input->fileDescriptor().get(), &status) != 0) return failWithErrno(_error);
    // This must come before the output is opened, since O_TRUNC would empty the input.
    if (isFileAtPath(status, outputPath)) return failWithErrno(_error, EINVAL);
    _knowsInputLength = S_ISREG(status.st_mode) && status.st_size > 0;
  }
  // When both files are at fault, it is the output that is reported.
  _output = FileDescriptor::open(outputPath, O_WRONLY | O_CREAT | (_input ? O_TRUNC : 0), kOutputMode);
  if (!_output) return failWithErrno(_error);
  return _input || check(Z_DATA_ERROR);
}

bool FilePump::check(int status) {
  // Z_BUF_ERROR says only that the stream wants more input.
  if (status == Z_OK || status == Z_STREAM_END || status == Z_BUF_ERROR) return true;
  // Z_NEED_DICT is a positive status, so it is reported as the data error.
  setIfWanted(_error, NSError::errorWithDomain("ZlibError", status == Z_NEED_DICT ? Z_DATA_ERROR : status));
  return false;
}

bool FilePump::readChunk() {
  const auto count = _input->fileDescriptor().read(_chunk.get(), kChunkSize);
  if (!count) return failWithErrno(_error);
  _stream.next_in = _chunk.get();
  _stream.avail_in = static_cast<uInt>(*count);
  return true;
}

bool FilePump::isLastChunk() const {
  // Call this before processChunk, which consumes avail_in. A regular file of 512 KiB fills two
  // chunks exactly, and only isAtEnd shows that the second is the last. A pipe would go on to an
  // empty chunk, which counts as last by its size.
  return _stream.avail_in < kChunkSize || (_knowsInputLength && isAtEnd(_input));
}

bool FilePump::processChunk(int (*codec)(z_stream*, int flush), int flush) {
  do {
    _stream.next_out = _block.get();
    _stream.avail_out = kChunkSize;
    const int status = codec(&_stream, flush);
    if (!check(status)) return false;
    _hasStreamEnded = status == Z_STREAM_END;
    if (!_output.write({reinterpret_cast<const char*>(_block.get()), kChunkSize - _stream.avail_out})) {
      return failWithErrno(_error);
    }
  } while (_stream.avail_out == 0 && !_hasStreamEnded);
  return true;
}

bool FilePump::commit() {
  // EINVAL comes from a pipe or a device, which has nothing to sync.
  if (fsync(_output.get()) != 0 && errno != EINVAL) return failWithErrno(_error);
  // Closing can still report a failed write, so its result counts too.
  return _output.close() || failWithErrno(_error);
}

}  // namespace zv
