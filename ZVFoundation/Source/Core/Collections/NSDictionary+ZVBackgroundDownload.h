#pragma once

#include "ZVFoundation/Platform/Values/NSDictionary.h"
#include "ZVFoundation/Source/Core/Runtime/ZVBackgroundPropertyListDownloader.h"

namespace zv {

/// Fetches a dictionary; `ZVBackgroundPropertyListDownloader` tells how the target is called. For
/// `NSMutableDictionary`, the containers inside the result are mutable too.
template <class Dictionary = NSDictionary>
  requires(std::same_as<Dictionary, NSDictionary> || std::same_as<Dictionary, NSMutableDictionary>)
void beginBackgroundDownloadOfDictionaryWithContentsOfURL(const Ref<NSURL>& url, const Ref<NSObject>& target,
                                                          const Selector& didFinishSelector,
                                                          void* contextInfo) {
  ZVBackgroundPropertyListDownloader::beginDownloadOfPropertyListWithURL<NSDictionary>(
      url, target, didFinishSelector, contextInfo, std::same_as<Dictionary, NSMutableDictionary>);
}

}  // namespace zv
