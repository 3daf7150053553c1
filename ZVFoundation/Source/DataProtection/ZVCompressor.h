#pragma once

#include "ZVFoundation/Platform/Objects/NSError.h"

namespace zv {

/// Streams one file through zlib into another, in bounded memory. Abstract: use `ZVDeflator` or
/// `ZVInflator`. An instance serves one run on one thread.
class ZV_EXPORT ZVCompressor : public NSObject {
 public:
  /// A nil path raises.
  ZVCompressor(const Ref<NSString>& inputPath, const Ref<NSString>& outputPath);

  /// Makes a `Compressor` and runs it. In a subclass, that subclass is the default.
  template <std::derived_from<ZVCompressor> Compressor = ZVCompressor>
  static bool runWithInputPath(const Ref<NSString>& inputPath, const Ref<NSString>& outputPath,
                               Ref<NSError>* error = nullptr) {
    return runWithInputPath<Compressor>(inputPath, outputPath, false, error);
  }
  template <std::derived_from<ZVCompressor> Compressor = ZVCompressor>
  static bool runWithInputPath(const Ref<NSString>& inputPath, const Ref<NSString>& outputPath,
                               bool runRunLoop, Ref<NSError>* error = nullptr) {
    const auto compressor = make<Compressor>(inputPath, outputPath);
    compressor->setRunsRunLoop(runRunLoop);
    return compressor->run(error);
  }

  /// Replaces the output file; true means that it is complete and on the disk. After a failure, what
  /// has been written stays.
  ///
  /// A fault of the stream is reported in the domain "ZlibError", with zlib's status as the code. So
  /// is an input that cannot be opened, as -3. An output that cannot be opened and a failed read,
  /// write or sync are POSIX errors, and an output that is the input is `EINVAL`. An existing output
  /// is not emptied unless the run can begin.
  virtual bool run(Ref<NSError>* error = nullptr);

  /// Whether the calling thread's run loop runs for 0.01 seconds before each 256 KiB of input, so
  /// that its timers and sources are served in the middle of the run. Off by default.
  bool runsRunLoop() const { return _runRunLoop; }
  void setRunsRunLoop(bool runsRunLoop) { _runRunLoop = runsRunLoop; }

 protected:
  const Ref<NSString>& inputPath() const { return _inputPath; }
  const Ref<NSString>& outputPath() const { return _outputPath; }
  /// Gives the run loop its turn, if `runsRunLoop`.
  void serveRunLoop() const;

 private:
  const Ref<NSString> _inputPath;
  const Ref<NSString> _outputPath;
  bool _runRunLoop = false;
};

}  // namespace zv
