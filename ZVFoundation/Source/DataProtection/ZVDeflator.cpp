#include "ZVFoundation/Source/DataProtection/ZVDeflator.h"

#include <algorithm>

#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Source/DataProtection/Private/FilePump.h"

namespace zv {

void ZVDeflator::setCompressionLevel(NSUInteger level) {
  _level = std::clamp<NSUInteger>(level, Z_BEST_SPEED, Z_BEST_COMPRESSION);
  if (_level != level) NSLog("Warning: Compression level must be between 1 and 9. Setting to %lu.", _level);
}

bool ZVDeflator::run(Ref<NSError>* error) {
  DeflateStream stream;
  FilePump pump(stream, error);
  if (!pump.open(inputPath(), outputPath())) return false;
  if (!pump.check(deflateInit(&stream, static_cast<int>(_level)))) return false;
  while (!pump.hasStreamEnded()) {
    if (!pump.readChunk()) return false;
    // Only a pipe or the like shows its end by an empty chunk. A file was empty, or has been cut.
    if (stream.avail_in == 0 && (stream.total_in == 0 || pump.knowsInputLength())) {
      return pump.check(Z_DATA_ERROR);
    }
    const int flush = pump.isLastChunk() ? Z_FINISH : Z_NO_FLUSH;
    serveRunLoop();
    if (!pump.processChunk(deflate, flush)) return false;
  }
  return pump.commit();
}

}  // namespace zv
