#pragma once

#include "ZVFoundation/Source/DataProtection/ZVCompressor.h"

namespace zv {

/// Decompresses a file in the zlib format (RFC 1950), and ignores whatever follows the stream.
/// Input that is damaged, cut short, in the gzip format or in need of a dictionary is "ZlibError" -3.
///
///     if (!ZVInflator::runWithInputPath("backup.z", "backup", &error)) report(error);
class ZV_EXPORT ZVInflator : public ZVCompressor {
 public:
  using ZVCompressor::ZVCompressor;

  template <std::derived_from<ZVInflator> Inflator = ZVInflator>
  static bool runWithInputPath(const Ref<NSString>& inputPath, const Ref<NSString>& outputPath,
                               Ref<NSError>* error = nullptr) {
    return ZVCompressor::runWithInputPath<Inflator>(inputPath, outputPath, error);
  }
  template <std::derived_from<ZVInflator> Inflator = ZVInflator>
  static bool runWithInputPath(const Ref<NSString>& inputPath, const Ref<NSString>& outputPath,
                               bool runRunLoop, Ref<NSError>* error = nullptr) {
    return ZVCompressor::runWithInputPath<Inflator>(inputPath, outputPath, runRunLoop, error);
  }

  bool run(Ref<NSError>* error = nullptr) override;
};

}  // namespace zv
