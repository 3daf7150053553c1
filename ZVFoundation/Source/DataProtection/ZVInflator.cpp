/*
 * Inflates one file into another chunk by chunk, and commits the output only after the zlib stream
 * has ended.
 */
#include "ZVFoundation/Source/DataProtection/ZVInflator.h"

#include "ZVFoundation/Source/DataProtection/Private/FilePump.h"

namespace zv {

bool ZVInflator::run(Ref<NSError>* error) {
  InflateStream stream;
  FilePump pump(stream, error);
  if (!pump.open(inputPath(), outputPath()) || !pump.check(inflateInit(&stream))) return false;
  while (!pump.hasStreamEnded()) {
    if (!pump.readChunk()) return false;
    // Nothing was left to read although the stream has not ended, so the input was cut short.
    if (stream.avail_in == 0) return pump.check(Z_DATA_ERROR);
    serveRunLoop();
    if (!pump.processChunk(inflate, Z_NO_FLUSH)) return false;
  }
  return pump.commit();
}

}  // namespace zv
