/*
 * Holds what the compressing and decompressing subclasses share: the two paths and the optional
 * turn of the run loop. A subclass overrides run and calls serveRunLoop between chunks.
 */
#include "ZVFoundation/Source/DataProtection/ZVCompressor.h"

#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Scheduling/NSRunLoop.h"
#include "ZVFoundation/Source/Core/Runtime/NSObject+ZVExtensions.h"

namespace zv {
namespace {

constexpr NSTimeInterval kRunLoopTurn = 0.01;

}  // namespace

ZVCompressor::ZVCompressor(const Ref<NSString>& inputPath, const Ref<NSString>& outputPath)
    : _inputPath(inputPath), _outputPath(outputPath) {
  NSParameterAssert(inputPath, "inputPath != nil");
  NSParameterAssert(outputPath, "outputPath != nil");
}

bool ZVCompressor::run(Ref<NSError>*) {
  // Control must not come back from this call, as there is no result to return.
  requestConcreteImplementationForSelector(this, ZV_SELECTOR(ZVCompressor, run));
}

void ZVCompressor::serveRunLoop() const {
  if (_runRunLoop) {
    // The loop is that of the calling thread, so its callbacks run inside the compressor's run.
    NSRunLoop::currentRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(kRunLoopTurn));
  }
}

}  // namespace zv
