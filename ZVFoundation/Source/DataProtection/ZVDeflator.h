#pragma once

#include <limits>

#include "ZVFoundation/Source/DataProtection/ZVCompressor.h"

namespace zv {

/// Compresses a file into the zlib format (RFC 1950). An empty input is "ZlibError" -3.
///
///     if (!ZVDeflator::runWithInputPath("backup", "backup.z", 9, &error)) report(error);
class ZV_EXPORT ZVDeflator : public ZVCompressor {
 public:
  using ZVCompressor::ZVCompressor;

  /// At zlib's default level. `runRunLoop` must be a `bool`, which tells it from a level.
  template <std::derived_from<ZVDeflator> Deflator = ZVDeflator>
  static bool runWithInputPath(const Ref<NSString>& inputPath, const Ref<NSString>& outputPath,
                               Ref<NSError>* error = nullptr) {
    return ZVCompressor::runWithInputPath<Deflator>(inputPath, outputPath, error);
  }
  template <std::derived_from<ZVDeflator> Deflator = ZVDeflator, std::same_as<bool> Flag>
  static bool runWithInputPath(const Ref<NSString>& inputPath, const Ref<NSString>& outputPath,
                               Flag runRunLoop, Ref<NSError>* error = nullptr) {
    return ZVCompressor::runWithInputPath<Deflator>(inputPath, outputPath, runRunLoop, error);
  }

  /// At `level`, as `setCompressionLevel` takes it.
  template <std::derived_from<ZVDeflator> Deflator = ZVDeflator>
  static bool runWithInputPath(const Ref<NSString>& inputPath, const Ref<NSString>& outputPath,
                               NSUInteger level, Ref<NSError>* error = nullptr) {
    return runWithInputPath<Deflator>(inputPath, outputPath, false, level, error);
  }
  template <std::derived_from<ZVDeflator> Deflator = ZVDeflator>
  static bool runWithInputPath(const Ref<NSString>& inputPath, const Ref<NSString>& outputPath,
                               bool runRunLoop, NSUInteger level, Ref<NSError>* error = nullptr) {
    const auto deflator = make<Deflator>(inputPath, outputPath);
    deflator->setCompressionLevel(level);
    deflator->setRunsRunLoop(runRunLoop);
    return deflator->run(error);
  }

  /// Until one is set, the largest value, which stands for zlib's default.
  NSUInteger compressionLevel() const { return _level; }
  /// From 1, the fastest, to 9, the smallest. Any other becomes the nearer of these, with a warning.
  void setCompressionLevel(NSUInteger level);

  bool run(Ref<NSError>* error = nullptr) override;

 private:
  NSUInteger _level = std::numeric_limits<NSUInteger>::max();
};

}  // namespace zv
