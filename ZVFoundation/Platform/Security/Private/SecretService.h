#pragma once

/// \file
/// The desktop's Secret Service. Any thread may call; a call waits for the service, and for the
/// user when a keyring has to be unlocked.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ZVFoundation/Platform/Security/SecStatus.h"
#include "ZVFoundation/Platform/Values/NSData.h"

namespace zv::secrets {

/// What a secret is filed under, in UTF-8. The service does not keep these secret.
using Attributes = std::map<std::string, std::string>;

/// The attribute that tells one kind of item from another.
inline constexpr const char* kSchemaAttribute = "xdg:schema";

struct Item {
  Attributes attributes;
  /// Nil unless it was asked for.
  Ref<NSData> secret;
};

enum class Load { attributesOnly, withSecrets };

/// The items that have all the attributes of `query`, the one written longest ago first. Finding
/// none is a success; finding only locked ones is not.
OSStatus search(const Attributes& query, Load load, std::vector<Item>* items);

/// Writes an item to the default keyring, in place of the one with the same attributes. `label` is
/// what the user sees in a keyring manager.
OSStatus store(const Attributes& attributes, const std::string& label, std::string_view secret);

/// Deletes every item that has all the attributes of `query`, for when a newer secret could not take
/// its place. Finding none is a success. It asks the user nothing, since the save that it follows
/// was refused: a locked item stays. A failure is also logged, naming the item by its `label`, as
/// other processes may still be given its secret: once for each item, or once in all where the
/// service cannot be reached, as on a host without a session bus.
OSStatus remove(const Attributes& query, const std::string& label);

}  // namespace zv::secrets
